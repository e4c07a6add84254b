/*
 * Wraps utf8proc for NFC normalization, grapheme segmentation and lower-casing of UTF-8 text.
 * leggi decodes one scalar at a time and reports an invalid byte as cp -1 with length 1. The loops
 * in grafemi and minuscolo therefore keep advancing, and they keep such bytes as they are.
 */
#include "base/unicode.h"

#include <utf8proc.h>

#include <cstdlib>

namespace quibra {

namespace {
// Next scalar at s[i]; cp < 0 for an invalid byte (then len is 1).
struct Scalare {
  utf8proc_int32_t cp;
  std::size_t len;
};
Scalare leggi(std::string_view s, std::size_t i) {
  utf8proc_int32_t cp = -1;
  auto r = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(s.data() + i),
                            static_cast<utf8proc_ssize_t>(s.size() - i), &cp);
  if (r <= 0) return {-1, 1};
  return {cp, static_cast<std::size_t>(r)};
}
}  // namespace

std::optional<std::string> nfc(std::string_view s) {
  if (s.empty()) return std::string();
  utf8proc_uint8_t* out = nullptr;
  auto n = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(s.data()),
                        static_cast<utf8proc_ssize_t>(s.size()), &out,
                        static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
  if (n < 0) return std::nullopt;
  std::string r(reinterpret_cast<char*>(out), static_cast<std::size_t>(n));
  // utf8proc_map allocates its result with malloc, so it is copied into the string and then
  // released with free.
  std::free(out);
  return r;
}

std::vector<std::string_view> grafemi(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t inizio = 0;
  utf8proc_int32_t prec = -1;
  utf8proc_int32_t stato = 0;
  for (std::size_t i = 0; i < s.size();) {
    Scalare c = leggi(s, i);
    if (i > inizio) {
      // A break is forced at an invalid byte on either side. Otherwise utf8proc decides from the
      // previous scalar and the state carried between calls. That state is reset after an invalid
      // byte so it starts fresh.
      bool rottura = prec < 0 || c.cp < 0 || utf8proc_grapheme_break_stateful(prec, c.cp, &stato);
      if (rottura) {
        out.push_back(s.substr(inizio, i - inizio));
        inizio = i;
      }
    }
    if (c.cp < 0) stato = 0;
    prec = c.cp;
    i += c.len;
  }
  if (inizio < s.size()) out.push_back(s.substr(inizio));
  return out;
}

std::size_t contaGrafemi(std::string_view s) { return grafemi(s).size(); }

std::string_view primiGrafemi(std::string_view s, std::size_t n) {
  auto g = grafemi(s);
  if (n >= g.size()) return s;
  if (n == 0) return s.substr(0, 0);
  // Cuts where cluster n begins: for "ab" and n = 1, g[1] starts at offset 1, giving "a".
  return s.substr(0, static_cast<std::size_t>(g[n].data() - s.data()));
}

std::string minuscolo(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    Scalare c = leggi(s, i);
    if (c.cp < 0) {
      out.push_back(s[i]);
    } else {
      utf8proc_uint8_t buf[4];
      // utf8proc_tolower maps one scalar to one scalar, and four bytes hold any encoded scalar.
      auto k = utf8proc_encode_char(utf8proc_tolower(c.cp), buf);
      out.append(reinterpret_cast<char*>(buf), static_cast<std::size_t>(k));
    }
    i += c.len;
  }
  return out;
}

}  // namespace quibra
