#pragma once
// Standard Base64 (RFC 4648 alphabet, "=" padding), table-driven so that
// large documents move at memory speed.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quibra {

// Bytes needed to decode `n` characters of Base64 (an upper bound).
constexpr std::size_t base64DecodedMax(std::size_t n) { return n / 4 * 3; }
constexpr std::size_t base64EncodedSize(std::size_t n) { return (n + 2) / 3 * 4; }

// Strict decoding: length a multiple of 4, only the alphabet, at most two "="
// and only at the very end; no white space. Writes into out (room for
// base64DecodedMax bytes) and returns the number of bytes, or nullopt when
// the text is not valid (out may then hold garbage).
std::optional<std::size_t> base64Decode(std::string_view text, unsigned char* out);

// Writes base64EncodedSize(n) characters to out.
void base64Encode(const unsigned char* data, std::size_t n, char* out);
std::string base64Encode(const unsigned char* data, std::size_t n);

}  // namespace quibra
