#pragma once
// The two compiled-in key pieces; the package key is their XOR. Both are
// empty in a build without key pieces (web-root mode).
#include <span>

namespace quibra {
extern const std::span<const unsigned char> PACCO_A;
extern const std::span<const unsigned char> PACCO_B;
}  // namespace quibra
