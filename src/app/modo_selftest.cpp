#include "app/modo_selftest.h"

#include <glib.h>

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace quibra {

namespace fs = std::filesystem;

std::optional<double> secondiRiduci(const std::string& testo) {
  if (testo.empty()) return std::nullopt;
  const char* s = testo.c_str();
  // strtod skips leading blanks itself; a value with blanks disables the timer.
  if (std::isspace(static_cast<unsigned char>(s[0]))) return std::nullopt;
  // A number in the C locale whatever the user's: "2.5" is two and a half
  // seconds under a German or French locale too.
  char* end = nullptr;
  double v = g_ascii_strtod(s, &end);
  if (end != s + testo.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

ModoSelftest modoSelftestDa(const Ambiente& env) {
  ModoSelftest m;
  if (!env.ha("QUIBRA_SELFTEST")) return m;
  m.attivo = true;
  // A plain path, relative to the current folder.
  m.risultato = env.leggi("QUIBRA_SELFTEST");
  if (m.risultato.is_relative()) {
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    if (!ec) m.risultato = cwd / m.risultato;
  }
  if (env.ha("QUIBRA_SELFTEST_JS")) m.script = fs::path(env.leggi("QUIBRA_SELFTEST_JS"));
  m.mostra = env.ha("QUIBRA_SELFTEST_SHOW");
  m.riduci = secondiRiduci(env.leggi("QUIBRA_SELFTEST_RIDUCI"));
  return m;
}

}  // namespace quibra
