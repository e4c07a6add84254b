#include "bridge/nomi_file.h"

#include <dirent.h>
#include <sys/stat.h>
#include <utf8proc.h>

#include <memory>
#include <unordered_set>

#include "base/unicode.h"

namespace quibra {

namespace fs = std::filesystem;

NomeDiviso dividiNome(std::string_view name) {
  auto p = name.rfind('.');
  if (p == std::string_view::npos || p == 0) return {name, {}, false};
  return {name.substr(0, p), name.substr(p + 1), true};
}

namespace {

bool daSostituire(utf8proc_int32_t cp) {
  switch (cp) {
    case '\\':
    case '/':
    case ':':
    case '*':
    case '?':
    case '"':
    case '<':
    case '>':
    case '|':
      return true;
    default: {
      auto cat = utf8proc_category(cp);
      return cat == UTF8PROC_CATEGORY_CC || cat == UTF8PROC_CATEGORY_CF;
    }
  }
}

// Unsafe scalars (and bytes that are not UTF-8) become "_".
std::string sostituisci(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    utf8proc_int32_t cp = -1;
    auto r = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(s.data() + i),
                              static_cast<utf8proc_ssize_t>(s.size() - i), &cp);
    if (r <= 0) {
      out.push_back('_');
      i += 1;
      continue;
    }
    if (daSostituire(cp))
      out.push_back('_');
    else
      out.append(s.substr(i, static_cast<std::size_t>(r)));
    i += static_cast<std::size_t>(r);
  }
  return out;
}

std::string_view rifila(std::string_view s) {
  auto b = s.find_first_not_of(" .");
  if (b == std::string_view::npos) return {};
  auto e = s.find_last_not_of(" .");
  return s.substr(b, e - b + 1);
}

// The first clusters of s whose bytes fit in `byte`.
std::string_view primiByte(std::string_view s, std::size_t byte) {
  if (s.size() <= byte) return s;
  std::size_t fine = 0;
  for (auto g : grafemi(s)) {
    std::size_t f = static_cast<std::size_t>(g.data() - s.data()) + g.size();
    if (f > byte) break;
    fine = f;
  }
  return s.substr(0, fine);
}

// Shortens to `caratteri` clusters and `byte` bytes, keeping the extension
// when the base keeps at least one character; otherwise the whole name is cut,
// so that the result never becomes empty or a hidden ".ext" name.
std::string accorcia(std::string_view s, std::size_t caratteri, std::size_t byte) {
  NomeDiviso d = dividiNome(s);
  if (d.haEstensione) {
    std::size_t e = contaGrafemi(d.ext);
    if (e + 2 <= caratteri && d.ext.size() + 2 <= byte) {
      std::string_view base = primiGrafemi(d.base, caratteri - 1 - e);
      base = primiByte(base, byte - 1 - d.ext.size());
      if (!base.empty()) return std::string(base) + "." + std::string(d.ext);
    }
  }
  return std::string(primiByte(primiGrafemi(s, caratteri), byte));
}

}  // namespace

std::string safeName(std::string_view name) {
  std::string s(rifila(sostituisci(name)));
  if (s.empty()) return "documento.pdf";
  if (s.size() <= kMaxByteNome && contaGrafemi(s) <= kMaxCaratteriNome) return s;
  std::string r = accorcia(s, kMaxCaratteriNome, kMaxByteNome);
  // Only a single cluster longer than the byte limit can empty it.
  return r.empty() ? "documento.pdf" : r;
}

fs::path uniqueURL(const fs::path& folder, std::string_view name) {
  // The page sees names in NFC, so a name that differs from an entry only in
  // its normalization would show as the same name twice: it is taken too.
  std::unordered_set<std::string> composti;
  if (std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(folder.c_str()), ::closedir); d) {
    while (dirent* e = ::readdir(d.get()))
      if (auto c = nfc(e->d_name)) composti.insert(std::move(*c));
  }
  auto esiste = [&composti](const fs::path& p) {
    struct stat st;
    if (::lstat(p.c_str(), &st) == 0) return true;
    auto c = nfc(p.filename().string());
    return c && composti.contains(*c);
  };
  fs::path c = folder / fs::path(std::string(name));
  NomeDiviso d = dividiNome(name);
  for (unsigned long n = 2; esiste(c); ++n) {
    std::string v = std::string(d.base) + " (" + std::to_string(n) + ")";
    if (!d.ext.empty()) {
      v += '.';
      v += d.ext;
    }
    c = folder / fs::path(v);
  }
  return c;
}

}  // namespace quibra
