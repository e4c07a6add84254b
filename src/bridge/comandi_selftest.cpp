/*
 * Runs the self-test's four commands against a DesktopSelftest and writes their output beside the
 * run's result file. The verdict is written atomically, log lines are appended to a ".log" file,
 * and screenshots become PNG files named from the page's argument. esegui finds a command by
 * scanning the static name table, which also fixes the order nomiComandi reports. snapshot and
 * input reply later from the desktop's callback; the others reply before returning.
 * ComandiSelftestSpenti answers the same four names without touching anything, so a page calling
 * them still gets exactly one reply.
 */
#include "bridge/comandi_selftest.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/descrittori.h"
#include "base/file_atomico.h"
#include "bridge/copione_input.h"

namespace quibra {

namespace fs = std::filesystem;

namespace {

// Returns the error text on failure and nullopt on success. errno is saved before close, which may
// overwrite it, and a failing close also counts as a failure.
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

const std::vector<std::pair<std::string_view, ComandiSelftest::Comando>>& ComandiSelftest::elenco() {
  static const std::vector<std::pair<std::string_view, Comando>> e = {
      {"selftest_done", &ComandiSelftest::done},
      {"selftest_log", &ComandiSelftest::log},
      {"selftest_snapshot", &ComandiSelftest::snapshot},
      {"selftest_input", &ComandiSelftest::input},
  };
  return e;
}

std::vector<std::string_view> ComandiSelftest::nomiComandi() {
  std::vector<std::string_view> nomi;
  for (const auto& [nome, _] : elenco()) nomi.push_back(nome);
  return nomi;
}

// A linear scan suffices for four names. On false, r has not been called, so the caller can still
// answer.
bool ComandiSelftest::esegui(std::string_view nome, const Argomenti& a, Rispondi& r) {
  for (const auto& [n, comando] : elenco()) {
    if (n != nome) continue;
    (this->*comando)(a, r);
    return true;
  }
  return false;
}

void ComandiSelftest::done(const Argomenti& a, Rispondi& r) {
  // Best effort: the run ends either way, and a missing verdict already
  // tells the test that something went wrong.
  (void)scriviAtomico(risultato_, a.testo(0));
  // The page gets its reply before the quit runs.
  r(Risposta::vero());
  desktop_.quit();
}

void ComandiSelftest::log(const Argomenti& a, Rispondi& r) {
  // A log line that cannot be written must not fail the step that logs it.
  (void)scriviFile(risultato_.string() + ".log", a.testo(0) + "\n", O_APPEND);
  r(Risposta::vero());
}

void ComandiSelftest::snapshot(const Argomenti& a, Rispondi& r) {
  if (!desktop_.hasWebView()) return r(Risposta::conErrore("no"));
  std::string nome = a.testo(0);
  // A slash would make the name a path into a subdirectory, so each slash becomes '_'; for
  // example, "step/2" is written as step_2.png.
  for (char& c : nome)
    if (c == '/') c = '_';
  fs::path dest = risultato_.parent_path() / (nome + ".png");
  // dest and r are captured by value, because the callback may run after this method and its
  // reference r have returned.
  desktop_.snapshot([dest, r](std::optional<DesktopSelftest::Png> png, std::optional<std::string> errore) {
    if (!png) return r(Risposta::conErrore(errore.value_or("snapshot")));
    std::string_view bytes(reinterpret_cast<const char*>(png->data()), png->size());
    if (auto err = scriviFile(dest, bytes, O_TRUNC)) return r(Risposta::conErrore(*err));
    r(Risposta::diTesto(dest.string()));
  });
}

void ComandiSelftest::input(const Argomenti& a, Rispondi& r) {
  auto eventi = eventiDaCopione(a.testo(0));
  // A bad script and a missing window or web view are refused alike, with the same "no" the
  // off-mode stub gives.
  if (!eventi || !desktop_.hasWindow() || !desktop_.hasWebView()) return r(Risposta::conErrore("no"));
  desktop_.playInput(std::move(*eventi), [r] { r(Risposta::vero()); });
}

bool ComandiSelftestSpenti::esegui(std::string_view nome, const Argomenti&, Rispondi& r) {
  if (nome == "selftest_done" || nome == "selftest_log") {
    r(Risposta::vero());
    return true;
  }
  if (nome == "selftest_snapshot" || nome == "selftest_input") {
    r(Risposta::conErrore("no"));
    return true;
  }
  return false;
}

}  // namespace quibra
