/*
 * Walks the text one code point at a time, decoding each multi-byte sequence from its lead byte
 * and continuation bytes, and rejects any form strict UTF-8 forbids.
 */
#include "app/utf8.h"

#include <cstddef>
#include <cstdint>

namespace quibra {

bool utf8Valido(std::string_view s) {
  std::size_t i = 0, n = s.size();
  while (i < n) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t len;
    std::uint32_t cp;
    if ((c & 0xE0) == 0xC0) {
      len = 2, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4, cp = c & 0x07;
    } else {
      // Stray continuation bytes (0x80–0xBF) and lead bytes from 0xF8 up end up here.
      return false;
    }
    // A sequence cut short by the end of the text.
    if (n - i < len) return false;
    for (std::size_t k = 1; k < len; ++k) {
      const auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // C0 80 decodes to 0 with len 2 and is rejected as overlong; ED A0 80 decodes to 0xD800, a
    // surrogate.
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) ||
        (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += len;
  }
  return true;
}

}  // namespace quibra
