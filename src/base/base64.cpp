#include "base/base64.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace quibra {

namespace {

constexpr char kAlfabeto[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint32_t kInvalido = 0x01000000;  // any bit above the 24 data bits

// One table per position in a quad, each holding the 6 bits already shifted
// into place, so a quad decodes with four loads and three ORs; an invalid
// character sets a bit above the data and is caught once per block.
struct TabelleDecodifica {
  std::array<std::uint32_t, 256> t[4];
  constexpr TabelleDecodifica() : t{} {
    for (auto& tab : t) tab.fill(kInvalido);
    for (std::uint32_t i = 0; i < 64; ++i) {
      auto c = static_cast<unsigned char>(kAlfabeto[i]);
      t[0][c] = i << 18;
      t[1][c] = i << 12;
      t[2][c] = i << 6;
      t[3][c] = i;
    }
  }
};
constexpr TabelleDecodifica kDec;

// Two output characters per 12 input bits.
struct TabellaCodifica {
  std::array<std::uint16_t, 4096> t{};
  constexpr TabellaCodifica() {
    for (std::uint32_t i = 0; i < 4096; ++i) {
      // Stored so that a native 16-bit store writes the high sextet first.
      auto hi = static_cast<std::uint16_t>(static_cast<unsigned char>(kAlfabeto[i >> 6]));
      auto lo = static_cast<std::uint16_t>(static_cast<unsigned char>(kAlfabeto[i & 63]));
      t[i] = std::endian::native == std::endian::little ? static_cast<std::uint16_t>(hi | (lo << 8))
                                                        : static_cast<std::uint16_t>((hi << 8) | lo);
    }
  }
};
constexpr TabellaCodifica kEnc;

inline std::uint32_t quad(const unsigned char* s) {
  return kDec.t[0][s[0]] | kDec.t[1][s[1]] | kDec.t[2][s[2]] | kDec.t[3][s[3]];
}

inline void tre(unsigned char* o, std::uint32_t v) {
  o[0] = static_cast<unsigned char>(v >> 16);
  o[1] = static_cast<unsigned char>(v >> 8);
  o[2] = static_cast<unsigned char>(v);
}

}  // namespace

std::optional<std::size_t> base64Decode(std::string_view text, unsigned char* out) {
  const std::size_t n = text.size();
  if (n % 4 != 0) return std::nullopt;
  if (n == 0) return 0;
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t quadPieni = n / 4 - 1;  // the last quad may carry padding
  unsigned char* o = out;

  // Blocks of 16 quads, checked once per block.
  std::size_t q = 0;
  for (; q + 16 <= quadPieni; q += 16) {
    std::uint32_t acc = 0;
    for (int k = 0; k < 16; ++k) {
      std::uint32_t v = quad(s + 4 * k);
      acc |= v;
      tre(o + 3 * k, v);
    }
    if (acc & kInvalido) return std::nullopt;
    s += 64;
    o += 48;
  }
  for (; q < quadPieni; ++q) {
    std::uint32_t v = quad(s);
    if (v & kInvalido) return std::nullopt;
    tre(o, v);
    s += 4;
    o += 3;
  }

  // Last quad: "xxxx", "xxx=" or "xx==".
  if (s[3] != '=') {
    std::uint32_t v = quad(s);
    if (v & kInvalido) return std::nullopt;
    tre(o, v);
    o += 3;
  } else if (s[2] != '=') {
    std::uint32_t v = kDec.t[0][s[0]] | kDec.t[1][s[1]] | kDec.t[2][s[2]];
    if (v & kInvalido) return std::nullopt;
    o[0] = static_cast<unsigned char>(v >> 16);
    o[1] = static_cast<unsigned char>(v >> 8);
    o += 2;
  } else {
    std::uint32_t v = kDec.t[0][s[0]] | kDec.t[1][s[1]];
    if (v & kInvalido) return std::nullopt;
    o[0] = static_cast<unsigned char>(v >> 16);
    o += 1;
  }
  return static_cast<std::size_t>(o - out);
}

void base64Encode(const unsigned char* d, std::size_t n, char* out) {
  std::size_t i = 0;
  for (; i + 3 <= n; i += 3) {
    std::uint32_t v = (std::uint32_t(d[i]) << 16) | (std::uint32_t(d[i + 1]) << 8) | d[i + 2];
    std::uint16_t a = kEnc.t[v >> 12], b = kEnc.t[v & 0xFFF];
    std::memcpy(out, &a, 2);
    std::memcpy(out + 2, &b, 2);
    out += 4;
  }
  std::size_t resto = n - i;
  if (resto == 1) {
    std::uint32_t v = std::uint32_t(d[i]) << 16;
    out[0] = kAlfabeto[v >> 18];
    out[1] = kAlfabeto[(v >> 12) & 63];
    out[2] = '=';
    out[3] = '=';
  } else if (resto == 2) {
    std::uint32_t v = (std::uint32_t(d[i]) << 16) | (std::uint32_t(d[i + 1]) << 8);
    out[0] = kAlfabeto[v >> 18];
    out[1] = kAlfabeto[(v >> 12) & 63];
    out[2] = kAlfabeto[(v >> 6) & 63];
    out[3] = '=';
  }
}

std::string base64Encode(const unsigned char* data, std::size_t n) {
  std::string s(base64EncodedSize(n), '\0');
  base64Encode(data, n, s.data());
  return s;
}

}  // namespace quibra
