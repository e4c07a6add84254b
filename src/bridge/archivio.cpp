#include "bridge/archivio.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>

#include "base/unicode.h"

namespace quibra {

namespace fs = std::filesystem;

namespace {
fs::path senzaBarra(fs::path p) {
  p = p.lexically_normal();
  if (!p.has_filename() && p.has_relative_path()) p = p.parent_path();
  return p;
}

// A non-hidden entry of dir whose NFC name equals n (already NFC).
std::optional<std::string> voceEquivalente(const fs::path& dir, const std::string& n) {
  std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.c_str()), ::closedir);
  if (!d) return std::nullopt;
  while (dirent* e = ::readdir(d.get())) {
    std::string_view nome = e->d_name;
    if (nome.empty() || nome[0] == '.') continue;
    if (auto c = nfc(nome); c && *c == n) return std::string(nome);
  }
  return std::nullopt;
}
}  // namespace

std::string cartellaArchivio(const fs::path& archiveDir) { return senzaBarra(archiveDir).string(); }

std::optional<fs::path> archiveItem(const fs::path& archiveDir, std::string_view name) {
  while (!name.empty() && name.back() == '/') name.remove_suffix(1);
  auto barra = name.rfind('/');
  std::string n(barra == std::string_view::npos ? name : name.substr(barra + 1));
  if (n.empty() || n == "." || n == ".." || n[0] == '.') return std::nullopt;
  if (n.find('\0') != std::string::npos) return std::nullopt;

  fs::path base = senzaBarra(archiveDir);
  fs::path c = (base / n).lexically_normal();
  if (senzaBarra(c.parent_path()) != base) return std::nullopt;

  struct stat st;
  if (::lstat(c.c_str(), &st) != 0) {
    if (auto forma = nfc(n)) {
      if (auto altro = voceEquivalente(base, *forma)) return base / *altro;
    }
  }
  return c;
}

}  // namespace quibra
