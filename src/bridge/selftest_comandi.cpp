// Self-test commands: selftest_done, selftest_log, selftest_snapshot,
// selftest_input. Outside self-test mode they do nothing useful.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/file_atomico.h"
#include "app/valori.h"
#include "bridge/bridge.h"
#include "bridge/copione_input.h"

namespace quibra {

namespace fs = std::filesystem;

namespace {

// The result file of the run, as a plain path (relative to the current folder).
std::optional<fs::path> fileRisultato() {
  if (!envHas("QUIBRA_SELFTEST")) return std::nullopt;
  fs::path p(envGet("QUIBRA_SELFTEST"));
  if (p.is_relative()) {
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    if (!ec) p = cwd / p;
  }
  return p;
}

std::optional<std::string> scriviTutto(const fs::path& file, std::string_view testo, int flags) {
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0666);
  if (fd < 0) return std::strerror(errno);
  const char* p = testo.data();
  std::size_t n = testo.size();
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      ::close(fd);
      return std::strerror(e);
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  if (::close(fd) != 0) return std::strerror(errno);
  return std::nullopt;
}

}  // namespace

void Bridge::selftestDone(const Argomenti& a, Rispondi& r) {
  if (auto file = fileRisultato()) {
    scriviAtomico(*file, a.testo(0));  // the verdict is best effort
    r(Risposta::vero());
    // The page gets its reply before the quit runs.
    Desktop* d = &desktop_;
    desktop_.later([d] { d->quit(); });
    return;
  }
  r(Risposta::vero());
}

void Bridge::selftestLog(const Argomenti& a, Rispondi& r) {
  if (auto file = fileRisultato()) scriviTutto(file->string() + ".log", a.testo(0) + "\n", O_APPEND);
  r(Risposta::vero());
}

void Bridge::selftestSnapshot(const Argomenti& a, Rispondi& r) {
  auto file = fileRisultato();
  if (!file || !desktop_.hasWebView()) return r(Risposta::conErrore("no"));
  std::string nome = a.testo(0);
  for (char& c : nome)
    if (c == '/') c = '_';
  fs::path dest = file->parent_path() / (nome + ".png");
  desktop_.snapshot([dest, r](std::optional<Desktop::Bytes> png, std::optional<std::string> errore) {
    if (!png) return r(Risposta::conErrore(errore.value_or("snapshot")));
    std::string_view bytes(reinterpret_cast<const char*>(png->data()), png->size());
    if (auto err = scriviTutto(dest, bytes, O_TRUNC)) return r(Risposta::conErrore(*err));
    r(Risposta::diTesto(dest.string()));
  });
}

void Bridge::selftestInput(const Argomenti& a, Rispondi& r) {
  auto eventi = eventiDaCopione(a.testo(0));
  if (!eventi || !envHas("QUIBRA_SELFTEST") || !desktop_.hasWindow() || !desktop_.hasWebView())
    return r(Risposta::conErrore("no"));
  desktop_.playInput(std::move(*eventi), [r] { r(Risposta::vero()); });
}

}  // namespace quibra
