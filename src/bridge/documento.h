#pragma once
// The bytes of a pending save. Grows with realloc: for large blocks glibc
// moves pages instead of copying them, so a document of any size costs its
// own size in memory plus the chunk in flight, never a second copy.
#include <cstddef>
#include <cstdlib>
#include <new>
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
      std::free(dati_);
      dati_ = std::exchange(o.dati_, nullptr);
      size_ = std::exchange(o.size_, 0);
      cap_ = std::exchange(o.cap_, 0);
    }
    return *this;
  }
  ~Documento() { std::free(dati_); }

  std::size_t size() const { return size_; }
  std::span<const unsigned char> bytes() const { return {dati_, size_}; }

  // Room for n more bytes after the end; returns where they go.
  unsigned char* spazio(std::size_t n) {
    if (cap_ - size_ < n) {
      std::size_t nuovo = cap_ + cap_ / 2;
      if (nuovo < size_ + n) nuovo = size_ + n;
      void* p = std::realloc(dati_, nuovo);
      if (!p) throw std::bad_alloc();
      dati_ = static_cast<unsigned char*>(p);
      cap_ = nuovo;
    }
    return dati_ + size_;
  }
  // Commits n bytes written after spazio().
  void aggiungi(std::size_t n) { size_ += n; }

 private:
  unsigned char* dati_ = nullptr;
  std::size_t size_ = 0;
  std::size_t cap_ = 0;
};

}  // namespace quibra
