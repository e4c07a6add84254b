#include "base/file_atomico.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/descrittori.h"

namespace quibra {

namespace fs = std::filesystem;

namespace {
std::string erroreDi(int e) { return std::strerror(e); }

// The file a path names once symbolic links in its last component are
// followed, as the system follows them (at most 40); a dangling link names
// the file it would point to. nullopt with errno set for a loop.
std::optional<fs::path> fileDi(fs::path p) {
  for (int salti = 0;; ++salti) {
    struct stat st;
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
    if (salti == 40) {
      errno = ELOOP;
      return std::nullopt;
    }
    std::error_code ec;
    fs::path bersaglio = fs::read_symlink(p, ec);
    if (ec) {
      errno = ec.value();
      return std::nullopt;
    }
    p = bersaglio.is_absolute() ? bersaglio : p.parent_path() / bersaglio;
  }
}

}  // namespace

Errore scriviAtomico(const fs::path& destinazione, std::span<const unsigned char> data) {
  // Over a link, the file it points to is replaced and the link stays, as
  // editors do; the replaced file keeps its permissions.
  auto file = fileDi(destinazione);
  if (!file) return erroreDi(errno);
  const fs::path& dest = *file;
  mode_t modo = 0;
  if (struct stat st; ::stat(dest.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    modo = st.st_mode & 0777;  // not set-user-ID and the like: the content is new
  } else {
    // mkstemp makes 0600; new documents get the usual permissions of new files.
    const mode_t um = ::umask(0);
    ::umask(um);
    modo = 0666 & ~um;
  }
  fs::path dir = dest.parent_path();
  if (dir.empty()) dir = ".";
  // A short name of its own, so a destination name of any legal length (up to
  // 255 bytes) still leaves room for it; the leading "." keeps it out of
  // folder listings such as the archive's.
  std::string tmpl = (dir / ".quibra-XXXXXX").string();
  int fd = ::mkstemp(tmpl.data());
  if (fd < 0) return erroreDi(errno);
  auto fallisci = [&](int e) {
    ::close(fd);
    ::unlink(tmpl.c_str());
    return erroreDi(e);
  };
  if (!scriviTutto(fd, data.data(), data.size())) return fallisci(errno);
  if (::fsync(fd) != 0) return fallisci(errno);
  ::fchmod(fd, modo);
  if (::close(fd) != 0) {
    int e = errno;
    ::unlink(tmpl.c_str());
    return erroreDi(e);
  }
  if (::rename(tmpl.c_str(), dest.c_str()) != 0) {
    int e = errno;
    ::unlink(tmpl.c_str());
    return erroreDi(e);
  }
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return std::nullopt;
}

Errore scriviAtomico(const fs::path& dest, std::string_view text) {
  return scriviAtomico(dest, std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
}

Errore creaCartella(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return ec.message();
  if (!fs::is_directory(dir, ec)) return erroreDi(ENOTDIR);
  return std::nullopt;
}

std::optional<std::string> leggiFile(const fs::path& file) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string out;
  const bool letto = leggiTutto(fd, out);  // a directory fails here (EISDIR)
  ::close(fd);
  if (!letto) return std::nullopt;
  return out;
}

}  // namespace quibra
