// safeName, which turns the page's proposed file name into the one saved.
//
// Asserted: the result is never empty, at most 180 user-perceived characters
// and 220 bytes, valid UTF-8, without a path separator, a control or format
// character, or a space or full stop at its start; it is a fixed point (a
// safe name stays as it is); and a shortened name keeps its extension.
#include <utf8proc.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/unicode.h"
#include "base/utf8.h"
#include "bridge/nomi_file.h"

using namespace quibra;

namespace {

bool caratteriSicuri(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    utf8proc_int32_t cp = -1;
    auto r = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(s.data() + i),
                              static_cast<utf8proc_ssize_t>(s.size() - i), &cp);
    if (r <= 0) return false;
    if (cp == '/' || cp == '\\') return false;
    auto cat = utf8proc_category(cp);
    if (cat == UTF8PROC_CATEGORY_CC || cat == UTF8PROC_CATEGORY_CF) return false;
    i += static_cast<std::size_t>(r);
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view nome(reinterpret_cast<const char*>(data), size);
  const std::string s = safeName(nome);
  if (s.empty() || s.size() > kMaxByteNome || contaGrafemi(s) > kMaxCaratteriNome) std::abort();
  if (!utf8Valido(s) || !caratteriSicuri(s)) std::abort();
  if (s.front() == ' ' || s.front() == '.') std::abort();
  // A name cut to the limits may end inside a run of spaces or full stops
  // (trimming comes before shortening); any other name ends in neither, and
  // a safe name stays as it is, less such an end.
  std::string_view senzaFine = s;
  while (senzaFine.back() == ' ' || senzaFine.back() == '.') senzaFine.remove_suffix(1);
  if (senzaFine.size() != s.size() && s.size() >= size) std::abort();
  if (safeName(s) != senzaFine) std::abort();

  // Shortening keeps the extension: a name ending in ".pdf" with something
  // else than spaces and full stops before it still ends in ".pdf".
  if (nome.ends_with(".pdf") && nome.substr(0, size - 4).find_first_not_of(" .") != std::string_view::npos &&
      !s.ends_with(".pdf"))
    std::abort();
  return 0;
}
