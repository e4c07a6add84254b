#include "bridge/archivio.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

struct Equivalente {
  std::string nome;
  bool elencata;
};

// A non-hidden entry of dir whose NFC name equals n (already NFC): the first
// one the list shows, else the first of any kind.
std::optional<Equivalente> voceEquivalente(const fs::path& dir, const std::string& n) {
  std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.c_str()), ::closedir);
  if (!d) return std::nullopt;
  std::optional<Equivalente> altra;
  while (dirent* e = ::readdir(d.get())) {
    std::string_view nome = e->d_name;
    if (nome.empty() || nome[0] == '.') continue;
    auto c = nfc(nome);
    if (!c || *c != n) continue;
    if (voceElencata(::dirfd(d.get()), e->d_name)) return Equivalente{std::string(nome), true};
    if (!altra) altra = Equivalente{std::string(nome), false};
  }
  return altra;
}
}  // namespace

bool voceElencata(int cartella, const char* nome) {
  struct stat st;
  return ::fstatat(cartella, nome, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

namespace {
// Closes the descriptor unless the entry is a regular file; errno says why.
int soloRegolare(int fd) {
  if (fd < 0) return -1;
  struct stat st;
  const int e = ::fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : EINVAL;
  if (e == 0) return fd;
  ::close(fd);
  errno = e;
  return -1;
}
}  // namespace

int apriVoce(const fs::path& file) {
  return soloRegolare(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
}

bool voceRegolare(const fs::path& file) {
  const int fd = soloRegolare(::open(file.c_str(), O_PATH | O_CLOEXEC | O_NOFOLLOW));
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

std::string cartellaArchivio(const fs::path& archiveDir) { return senzaBarra(archiveDir).string(); }

std::optional<fs::path> archiveItem(const fs::path& archiveDir, std::string_view name) {
  while (!name.empty() && name.back() == '/') name.remove_suffix(1);
  auto barra = name.rfind('/');
  std::string n(barra == std::string_view::npos ? name : name.substr(barra + 1));
  if (n.empty() || n == "." || n == ".." || n[0] == '.') return std::nullopt;
  if (n.find('\0') != std::string::npos) return std::nullopt;
  // Normalizing a long run of combining marks takes time that grows with
  // the square of its length: only what a file name can be goes on.
  if (n.size() > kMaxByteNomeArchivio) return std::nullopt;

  fs::path base = senzaBarra(archiveDir);
  fs::path c = (base / n).lexically_normal();
  if (senzaBarra(c.parent_path()) != base) return std::nullopt;

  // The entry of that very name when the list shows it; else the entry the
  // list shows under this name, so that every listed name reaches its file.
  if (voceElencata(AT_FDCWD, c.c_str())) return c;
  auto forma = nfc(n);
  auto altra = forma ? voceEquivalente(base, *forma) : std::nullopt;
  struct stat st;
  if (altra && (altra->elencata || ::lstat(c.c_str(), &st) != 0)) return base / altra->nome;
  return c;
}

}  // namespace quibra
