// Output archive: archive_info, archive_finish, archive_list, archive_read,
// archive_delete, archive_reveal.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "base/base64.h"
#include "base/file_atomico.h"
#include "base/unicode.h"
#include "bridge/archivio.h"
#include "bridge/bridge.h"
#include "bridge/nomi_file.h"
#include "bridge/sistema.h"

namespace quibra {

namespace fs = std::filesystem;

namespace {

struct Descrittore {
  int fd;
  explicit Descrittore(int f) : fd(f) {}
  Descrittore(const Descrittore&) = delete;
  Descrittore& operator=(const Descrittore&) = delete;
  ~Descrittore() {
    if (fd >= 0) ::close(fd);
  }
};

double secondi(const timespec& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Reads up to n bytes of a regular file at offset with positioned reads,
// never more of the file than that; nullopt with errno set on failure.
std::optional<std::string> leggiIntervallo(int fd, std::int64_t offset, std::int64_t n) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return std::nullopt;
  n = std::min<std::int64_t>(n, std::max<std::int64_t>(0, st.st_size - offset));
  std::string bytes(static_cast<std::size_t>(n), '\0');
  std::size_t letti = 0;
  while (letti < bytes.size()) {
    ssize_t k = ::pread(fd, bytes.data() + letti, bytes.size() - letti,
                        static_cast<off_t>(offset) + static_cast<off_t>(letti));
    if (k < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (k == 0) break;  // the file shrank meanwhile
    letti += static_cast<std::size_t>(k);
  }
  bytes.resize(letti);
  return bytes;
}

}  // namespace

void Bridge::archiveInfo(const Argomenti&, Rispondi& r) {
  r(Risposta::diOggetto({{"dir", cartellaArchivio(luoghi().archiveDir)}}));
}

void Bridge::archiveFinish(const Argomenti& a, Rispondi& r) {
  auto nodo = parts.extract(a.testo(0));
  if (nodo.empty()) return r(Risposta::conErrore("missing"));
  PendingSave save = std::move(nodo.mapped());
  const fs::path& cartella = luoghi().archiveDir;
  if (auto err = creaCartella(cartella)) return r(Risposta::conErrore(*err));
  fs::path dest = uniqueURL(cartella, save.name);
  if (auto err = scriviAtomico(dest, save.data.bytes())) return r(Risposta::conErrore(*err));
  std::string nome = dest.filename().string();
  r(Risposta::diTesto(nfc(nome).value_or(nome)));
}

void Bridge::archiveList(const Argomenti&, Rispondi& r) {
  std::vector<Risposta::Elemento> voci;
  // Files whose names are equal in NFC would show as one name twice, and
  // that name reaches only one of them: the one archiveItem picks (the file
  // of exactly that name, else the first listed) is the one shown.
  struct Mostrata {
    std::size_t indice;
    bool esatta;
  };
  std::unordered_map<std::string, Mostrata> mostrate;
  const fs::path& cartella = luoghi().archiveDir;
  std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(cartella.c_str()), ::closedir);
  if (d) {
    while (dirent* e = ::readdir(d.get())) {
      std::string_view nome = e->d_name;
      if (nome.empty() || nome[0] == '.') continue;
      struct stat st;
      if (::fstatat(::dirfd(d.get()), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      if (!S_ISREG(st.st_mode)) continue;
      // A name that is not UTF-8 cannot reach the page, nor come back from it.
      auto composto = nfc(nome);
      if (!composto) continue;
      const bool esatta = *composto == nome;
      auto [m, nuova] = mostrate.try_emplace(*composto, Mostrata{voci.size(), esatta});
      if (!nuova && (m->second.esatta || !esatta)) continue;
      Risposta::Elemento voce{{"name", std::move(*composto)},
                              {"size", static_cast<std::int64_t>(st.st_size)},
                              {"mtime", secondi(st.st_mtim)}};
      if (nuova) {
        voci.push_back(std::move(voce));
      } else {
        voci[m->second.indice] = std::move(voce);
        m->second.esatta = true;
      }
    }
  }
  r(Risposta::diLista(std::move(voci)));
}

void Bridge::archiveRead(const Argomenti& a, Rispondi& r) {
  auto file = archiveItem(luoghi().archiveDir, a.testo(0));
  if (!file) return r(Risposta::vuota());
  // Only what the list shows: anything else reads as a file that cannot be
  // opened. Closed on every way out, a failed allocation included.
  Descrittore f{apriVoce(*file)};
  if (f.fd < 0) return r(Risposta::vuota());
  std::int64_t offset = std::max<std::int64_t>(a.intero(1), 0);
  std::int64_t lunghezza = std::clamp<std::int64_t>(a.intero(2), 0, kMaxLetturaArchivio);
  auto bytes = leggiIntervallo(f.fd, offset, lunghezza);
  if (!bytes) return r(Risposta::conErrore(std::strerror(errno)));
  r(Risposta::diTesto(base64Encode(reinterpret_cast<const unsigned char*>(bytes->data()), bytes->size())));
}

void Bridge::archiveDelete(const Argomenti& a, Rispondi& r) {
  auto file = archiveItem(luoghi().archiveDir, a.testo(0));
  if (!file) return r(Risposta::conErrore("missing"));
  // Only what the list shows: a folder, a link or a pipe in the archive
  // folder is no archive entry, and a link is never followed.
  if (!voceRegolare(*file)) return r(Risposta::conErrore(errno == EINVAL ? "missing" : std::strerror(errno)));
  // Only the user's own archive goes to the trash; a test or override folder
  // is emptied for good.
  if (luoghi().archivioPredefinito) {
    if (auto err = desktop_.trash(*file)) return r(Risposta::conErrore(*err));
  } else if (::unlink(file->c_str()) != 0) {
    return r(Risposta::conErrore(std::strerror(errno)));
  }
  r(Risposta::vero());
}

void Bridge::archiveReveal(const Argomenti&, Rispondi& r) {
  const fs::path& cartella = luoghi().archiveDir;
  // A folder that cannot be made is still handed over: the file manager
  // then says itself why it cannot show it.
  (void)creaCartella(cartella);
  if (auto uri = uriDaPercorso(cartella)) desktop_.openURI(*uri);
  r(Risposta::vero());
}

}  // namespace quibra
