#pragma once
// Byte buffers whose resize leaves new bytes uninitialised: an entry is
// inflated or read straight into its buffer, and zero-filling megabytes first
// only to overwrite them costs a large response several percent.
#include <memory>
#include <utility>
#include <vector>

namespace quibra {

template <class T>
struct SenzaZeri : std::allocator<T> {
  using std::allocator<T>::allocator;
  template <class U>
  struct rebind {
    using other = SenzaZeri<U>;
  };
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... A>
  void construct(U* p, A&&... a) {
    ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
  }
};
using Bytes = std::vector<unsigned char, SenzaZeri<unsigned char>>;

}  // namespace quibra
