// Self-test commands: selftest_done, selftest_log, selftest_snapshot,
// selftest_input. Outside self-test mode they do nothing useful.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/descrittori.h"
#include "base/file_atomico.h"
#include "bridge/bridge.h"
#include "bridge/copione_input.h"

namespace quibra {

namespace fs = std::filesystem;

namespace {

Errore scriviFile(const fs::path& file, std::string_view testo, int flags) {
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0666);
  if (fd < 0) return std::strerror(errno);
  if (!scriviTutto(fd, testo.data(), testo.size())) {
    int e = errno;
    ::close(fd);
    return std::strerror(e);
  }
  if (::close(fd) != 0) return std::strerror(errno);
  return std::nullopt;
}

}  // namespace

void Bridge::selftestDone(const Argomenti& a, Rispondi& r) {
  if (impostazioni_.selftest.attivo) {
    // Best effort: the run ends either way, and a missing verdict already
    // tells the test that something went wrong.
    (void)scriviAtomico(impostazioni_.selftest.risultato, a.testo(0));
    r(Risposta::vero());
    // The page gets its reply before the quit runs.
    Desktop* d = &desktop_;
    desktop_.later([d] { d->quit(); });
    return;
  }
  r(Risposta::vero());
}

void Bridge::selftestLog(const Argomenti& a, Rispondi& r) {
  // A log line that cannot be written must not fail the step that logs it.
  if (impostazioni_.selftest.attivo)
    (void)scriviFile(impostazioni_.selftest.risultato.string() + ".log", a.testo(0) + "\n", O_APPEND);
  r(Risposta::vero());
}

void Bridge::selftestSnapshot(const Argomenti& a, Rispondi& r) {
  if (!impostazioni_.selftest.attivo || !desktop_.hasWebView()) return r(Risposta::conErrore("no"));
  std::string nome = a.testo(0);
  for (char& c : nome)
    if (c == '/') c = '_';
  fs::path dest = impostazioni_.selftest.risultato.parent_path() / (nome + ".png");
  desktop_.snapshot([dest, r](std::optional<Desktop::Png> png, std::optional<std::string> errore) {
    if (!png) return r(Risposta::conErrore(errore.value_or("snapshot")));
    std::string_view bytes(reinterpret_cast<const char*>(png->data()), png->size());
    if (auto err = scriviFile(dest, bytes, O_TRUNC)) return r(Risposta::conErrore(*err));
    r(Risposta::diTesto(dest.string()));
  });
}

void Bridge::selftestInput(const Argomenti& a, Rispondi& r) {
  auto eventi = eventiDaCopione(a.testo(0));
  if (!eventi || !impostazioni_.selftest.attivo || !desktop_.hasWindow() || !desktop_.hasWebView())
    return r(Risposta::conErrore("no"));
  desktop_.playInput(std::move(*eventi), [r] { r(Risposta::vero()); });
}

}  // namespace quibra
