/*
 * Keeps a pending save's bytes in an anonymous private mapping: mapped on first growth, resized
 * with mremap, and released with munmap. libera zeroes every counter, so a freed or moved-from
 * document reads as empty.
 */
#include "bridge/documento.h"

#include <sys/mman.h>

#include <algorithm>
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
  // Keeps size_ + n within half of SIZE_MAX, so neither the sum nor the doubling below can
  // overflow.
  if (n > SIZE_MAX / 2 - size_) throw std::bad_alloc();
  std::size_t voluto = size_ + n;
  std::size_t nuovo = cap_ ? cap_ * 2 : 64 * 1024;
  if (nuovo < voluto) nuovo = voluto;
  // For example, a 1 MiB capacity asked for 3 MiB in all doubles to 2 MiB, rises to 3 MiB, then
  // rounds to 4 MiB in 2 MiB steps.
  nuovo = arrotonda(nuovo, nuovo >= kPaginaGrande ? kPaginaGrande : kPagina);
  void* p = cap_ ? ::mremap(dati_, cap_, nuovo, MREMAP_MAYMOVE)
                 : ::mmap(nullptr, nuovo, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  dati_ = static_cast<unsigned char*>(p);
  cap_ = nuovo;
  return dati_ + size_;
}

void Documento::prepara(std::size_t n) {
  if (n == 0) return;
  try {
    spazio(n);
  } catch (const std::bad_alloc&) {
    return;
  }
  const std::size_t fine = size_ + n;
  // Only past the committed bytes: what lies there is scratch.
  const std::size_t da = arrotonda(std::max(toccati_, size_), kPagina);
  auto* p = reinterpret_cast<volatile unsigned char*>(dati_);
  for (std::size_t i = da; i < fine; i += kPagina) p[i] = 0;
  if (fine > toccati_) toccati_ = fine;
}

void Documento::libera() {
  if (dati_) ::munmap(dati_, cap_);
  dati_ = nullptr;
  size_ = cap_ = toccati_ = 0;
}

}  // namespace quibra
