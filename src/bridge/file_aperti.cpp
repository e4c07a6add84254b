#include "bridge/file_aperti.h"

#include <errno.h>
#include <fcntl.h>
#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <new>
#include <utility>

#include "base/base64.h"

namespace quibra {

bool hostLocale(const std::string& uri) {
  gchar* schema = g_uri_parse_scheme(uri.c_str());
  const bool file = schema && g_ascii_strcasecmp(schema, "file") == 0;
  g_free(schema);
  if (!file) return true;  // for its own checks to decide
  gchar* host = nullptr;
  gchar* percorso = g_filename_from_uri(uri.c_str(), &host, nullptr);
  const bool locale = percorso && (!host || !*host || g_ascii_strcasecmp(host, "localhost") == 0);
  g_free(percorso);
  g_free(host);
  return locale;
}

namespace {

// Closes the descriptor when it goes.
struct Descrittore {
  int fd = -1;
  ~Descrittore() {
    if (fd >= 0) ::close(fd);
  }
};

// Up to limite + 1 bytes from the descriptor's position to the end: a file
// may hold more than its size says (those under /proc say 0). False when a
// read fails.
bool leggiFino(int fd, std::uint64_t atteso, std::uint64_t limite, std::string& out) {
  out.resize(static_cast<std::size_t>(std::min(atteso, limite) + 1));
  std::size_t got = 0;
  for (;;) {
    if (got == out.size()) {
      if (got > limite) break;
      out.resize(static_cast<std::size_t>(std::min<std::uint64_t>(limite + 1, out.size() * 2 + 65536)));
    }
    ssize_t r = ::read(fd, out.data() + got, out.size() - got);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return false;
    if (r == 0) break;
    got += static_cast<std::size_t>(r);
  }
  out.resize(got);
  return true;
}

}  // namespace

std::vector<FileDaAprire> fileLocali(const std::vector<std::string>& uris) {
  std::vector<FileDaAprire> out;
  for (const auto& uri : uris) {
    if (!hostLocale(uri)) continue;
    GFile* f = g_file_new_for_uri(uri.c_str());
    gchar* percorso = g_file_is_native(f) ? g_file_get_path(f) : nullptr;
    if (percorso) {
      gchar* base = g_file_get_basename(f);
      out.push_back({percorso, base ? base : ""});
      g_free(base);
      g_free(percorso);
    }
    g_object_unref(f);
  }
  return out;
}

FileAPezzi::FileAPezzi(int fd, std::string nome, std::uint64_t maxFile, std::uint64_t pezzo)
    : fd_(fd), nome_(std::move(nome)), maxFile_(maxFile), pezzo_(pezzo) {}

FileAPezzi::~FileAPezzi() {
  if (fd_ >= 0) ::close(fd_);
}

bool FileAPezzi::pezzo(std::string& b64) {
  if (fine_ || fallito_ || troppoGrande_) return false;
  try {
    std::string dati(static_cast<std::size_t>(pezzo_), '\0');
    std::size_t got = 0;
    while (got < dati.size()) {
      ssize_t r = ::read(fd_, dati.data() + got, dati.size() - got);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) {
        fallito_ = true;
        return false;
      }
      if (r == 0) break;
      got += static_cast<std::size_t>(r);
    }
    letti_ += got;
    // It grew while it was read.
    if (letti_ > maxFile_) {
      troppoGrande_ = true;
      return false;
    }
    fine_ = got < dati.size();
    b64 = base64Encode(reinterpret_cast<const unsigned char*>(dati.data()), got);
    return true;
  } catch (const std::bad_alloc&) {
    fallito_ = true;
    return false;
  }
}

LettoreFileAperti::LettoreFileAperti(std::vector<FileDaAprire> file, std::uint64_t maxFile,
                                     std::uint64_t maxGruppo)
    : file_(std::move(file)), maxFile_(maxFile), maxGruppo_(maxGruppo) {}

GruppoFile LettoreFileAperti::prossimo() {
  GruppoFile g;
  std::uint64_t byte = 0;
  while (!finito() && byte < maxGruppo_) {
    const FileDaAprire& f = file_[prossimoFile_];
    // The type first: a pipe or a device is never opened, since opening one
    // can wait or act (a tape rewinds). Then the open descriptor must be that
    // same regular file; opening never waits.
    struct stat prima {};
    if (::stat(f.percorso.c_str(), &prima) != 0 || !S_ISREG(prima.st_mode)) {
      ++prossimoFile_;
      continue;
    }
    Descrittore d{::open(f.percorso.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    struct stat st {};
    if (d.fd < 0 || ::fstat(d.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != prima.st_dev ||
        st.st_ino != prima.st_ino) {
      ++prossimoFile_;
      continue;
    }
    const auto chiave = std::make_pair(std::uint64_t(st.st_dev), std::uint64_t(st.st_ino));
    if (letti_.count(chiave)) {
      ++prossimoFile_;
      continue;
    }
    gchar* valido = g_utf8_make_valid(f.nome.c_str(), -1);
    std::string nome = valido;
    g_free(valido);
    const auto dimensione = static_cast<std::uint64_t>(st.st_size);
    if (dimensione > maxFile_) {
      letti_.insert(chiave);
      g.troppoGrandi.push_back(std::move(nome));
      ++prossimoFile_;
      continue;
    }
    // A file that would overflow this call starts the next one; it is
    // opened again then. One larger than a call goes alone, in pieces.
    if (!g.voci.empty() && byte + dimensione > maxGruppo_) break;
    if (dimensione > maxGruppo_) {
      ++prossimoFile_;
      letti_.insert(chiave);
      g.grande = std::make_unique<FileAPezzi>(std::exchange(d.fd, -1), std::move(nome), maxFile_, maxGruppo_);
      return g;
    }
    ++prossimoFile_;
    letti_.insert(chiave);
    // A file too large for the memory left is skipped like an unreadable one.
    try {
      std::string dati;
      if (!leggiFino(d.fd, dimensione, maxFile_, dati)) continue;
      if (dati.size() > maxFile_) {
        g.troppoGrandi.push_back(std::move(nome));
        continue;
      }
      byte += dati.size();
      std::string b64 = base64Encode(reinterpret_cast<const unsigned char*>(dati.data()), dati.size());
      g.voci.push_back({std::move(nome), std::move(b64)});
    } catch (const std::bad_alloc&) {
    }
  }
  return g;
}

}  // namespace quibra
