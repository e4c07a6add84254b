#include "bridge/documento.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace quibra {

namespace {
constexpr std::size_t kPagina = 4096;
constexpr std::size_t kPaginaGrande = 2u << 20;

std::size_t arrotonda(std::size_t n, std::size_t a) { return (n + a - 1) / a * a; }
}  // namespace

unsigned char* Documento::spazio(std::size_t n) {
  if (cap_ - size_ >= n) return dati_ + size_;
  if (n > SIZE_MAX / 2 - size_) throw std::bad_alloc();
  std::size_t voluto = size_ + n;
  std::size_t nuovo = cap_ ? cap_ * 2 : 64 * 1024;
  if (nuovo < voluto) nuovo = voluto;
  nuovo = arrotonda(nuovo, nuovo >= kPaginaGrande ? kPaginaGrande : kPagina);
  void* p = cap_ ? ::mremap(dati_, cap_, nuovo, MREMAP_MAYMOVE)
                 : ::mmap(nullptr, nuovo, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  // Huge pages spare most of the page faults of filling hundreds of megabytes.
  if (nuovo >= kPaginaGrande) ::madvise(p, nuovo, MADV_HUGEPAGE);
  dati_ = static_cast<unsigned char*>(p);
  cap_ = nuovo;
  return dati_ + size_;
}

void Documento::libera() {
  if (dati_) ::munmap(dati_, cap_);
  dati_ = nullptr;
  size_ = cap_ = 0;
}

}  // namespace quibra
