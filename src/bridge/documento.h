#pragma once
// The bytes of a pending save, in memory of its own: mapped pages that grow
// by remapping (never copied), so that a document of any size takes its own
// size plus the chunk in flight. No huge-page advice: in a long-running
// process the kernel's compaction for it stalls appends by hundreds of
// milliseconds at random, while plain pages cost a steady few.
#include <cstddef>
#include <span>
#include <utility>

namespace quibra {

class Documento {
 public:
  Documento() = default;
  Documento(const Documento&) = delete;
  Documento& operator=(const Documento&) = delete;
  Documento(Documento&& o) noexcept
      : dati_(std::exchange(o.dati_, nullptr)),
        size_(std::exchange(o.size_, 0)),
        cap_(std::exchange(o.cap_, 0)),
        toccati_(std::exchange(o.toccati_, 0)) {}
  Documento& operator=(Documento&& o) noexcept {
    if (this != &o) {
      libera();
      dati_ = std::exchange(o.dati_, nullptr);
      size_ = std::exchange(o.size_, 0);
      cap_ = std::exchange(o.cap_, 0);
      toccati_ = std::exchange(o.toccati_, 0);
    }
    return *this;
  }
  ~Documento() { libera(); }

  std::size_t size() const { return size_; }
  std::span<const unsigned char> bytes() const { return {dati_, size_}; }

  // Room for n more bytes after the end; returns where they go. Throws
  // std::bad_alloc when the memory cannot be had (the content is kept).
  unsigned char* spazio(std::size_t n);
  // Commits n bytes written after spazio().
  void aggiungi(std::size_t n) { size_ += n; }
  // Faults in the pages that the next n bytes will land on, so that the
  // kernel's zeroing happens now rather than during the next append. The
  // content is unchanged; a failure to grow is ignored.
  void prepara(std::size_t n);

 private:
  void libera();
  unsigned char* dati_ = nullptr;
  std::size_t size_ = 0;
  std::size_t cap_ = 0;
  std::size_t toccati_ = 0;  // bytes from the start whose pages are faulted in
};

}  // namespace quibra
