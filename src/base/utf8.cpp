/*
 * Checks UTF-8 strictly and trims Unicode space separators and tabs from both ends of a view
 * without copying.
 */
#include "base/utf8.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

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
      // A continuation byte (0x80 to 0xBF) or a byte from 0xF8 up cannot start a sequence.
      return false;
    }
    if (n - i < len) return false;
    for (std::size_t k = 1; k < len; ++k) {
      const auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // C0 80 decodes to 0 with length 2 and is refused as overlong. ED A0 80 decodes to U+D800 and
    // is refused as a surrogate.
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) ||
        (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += len;
  }
  return true;
}

namespace {

// Length of the Unicode space separator or tab that starts `t`, or 0.
std::size_t spazioIniziale(std::string_view t) {
  if (t.empty()) return 0;
  const auto c = static_cast<unsigned char>(t[0]);
  if (c == ' ' || c == '\t') return 1;
  auto b = [&](std::size_t i) { return static_cast<unsigned char>(t[i]); };
  if (t.size() >= 2 && c == 0xC2 && b(1) == 0xA0) return 2;  // U+00A0
  if (t.size() < 3) return 0;
  if (c == 0xE1 && b(1) == 0x9A && b(2) == 0x80) return 3;  // U+1680
  if (c == 0xE2 && b(1) == 0x80 && ((b(2) >= 0x80 && b(2) <= 0x8A) || b(2) == 0xAF))
    return 3;                                               // U+2000..200A, U+202F
  if (c == 0xE2 && b(1) == 0x81 && b(2) == 0x9F) return 3;  // U+205F
  if (c == 0xE3 && b(1) == 0x80 && b(2) == 0x80) return 3;  // U+3000
  return 0;
}

}  // namespace

std::string_view tagliaSpazi(std::string_view s) {
  for (std::size_t k; (k = spazioIniziale(s)) > 0;) s.remove_prefix(k);
  for (bool again = true; again;) {
    again = false;
    // Tries trailing runs of 1, 2 and 3 bytes, the lengths spazioIniziale matches, and strips the
    // first run that is exactly one separator. It repeats until none matches.
    for (std::size_t k = 1; k <= 3 && k <= s.size(); ++k) {
      if (spazioIniziale(s.substr(s.size() - k)) == k) {
        s.remove_suffix(k);
        again = true;
        break;
      }
    }
  }
  return s;
}

}  // namespace quibra
