#pragma once
// The bytes of a pending save, in memory of its own: mapped pages that grow
// by remapping (never copied), asking for huge pages once the document is
// large, so that appending costs about what decoding does and a document of
// any size takes its own size plus the chunk in flight.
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
        cap_(std::exchange(o.cap_, 0)) {}
  Documento& operator=(Documento&& o) noexcept {
    if (this != &o) {
      libera();
      dati_ = std::exchange(o.dati_, nullptr);
      size_ = std::exchange(o.size_, 0);
      cap_ = std::exchange(o.cap_, 0);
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

 private:
  void libera();
  unsigned char* dati_ = nullptr;
  std::size_t size_ = 0;
  std::size_t cap_ = 0;
};

}  // namespace quibra
