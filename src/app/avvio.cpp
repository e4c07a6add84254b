/*
 * Runs the start-up steps that fill ValoriAvvio in a fixed order. The environment comes first,
 * because the data locations, self-test mode and site base are read from it. The package is opened
 * before the policy is loaded, since caricaCSP reads pages through pagine(). Only a failing random
 * generator stops start-up; a package that does not open only marks the page broken.
 */
#include "app/avvio.h"

#include <openssl/rand.h>
#include <unistd.h>

#include <cstdio>
#include <system_error>

#include "app/chiavi.h"
#include "app/lingua.h"
#include "quibra/config.h"

namespace quibra {

namespace fs = std::filesystem;

std::optional<fs::path> resourceDir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  // Resources sit two levels up from the executable: /opt/q/bin/quibra gives /opt/q/share/quibra.
  fs::path dir = exe.parent_path().parent_path() / "share" / "quibra";
  if (!fs::is_directory(dir, ec)) return std::nullopt;
  return dir;
}

std::optional<std::string> creaGettone() {
  unsigned char buf[24];
  if (RAND_bytes(buf, sizeof buf) != 1) return std::nullopt;
  static const char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(48);
  for (unsigned char b : buf) {
    // Each byte gives two digits, high nibble first: 0xA7 becomes "a7", so 24 bytes give 48
    // characters.
    out.push_back(hex[b >> 4]);
    out.push_back(hex[b & 15]);
  }
  return out;
}

std::string sceltaSiteBase(const Ambiente& env) {
  static const std::string prefix = "http://127.0.0.1:";
  if (env.ha("QUIBRA_SITO")) {
    std::string v = env.leggi("QUIBRA_SITO");
    // Only a value starting with the loopback prefix is taken; any other value falls back to the
    // built-in base.
    if (v.compare(0, prefix.size(), prefix) == 0) return v;
  }
  return QUIBRA_SITE_BASE;
}

FontePagine ValoriAvvio::pagine() const { return FontePagine{pacco, conChiave, appRoot}; }

ImpostazioniServer ValoriAvvio::impostazioniServer() const {
  return ImpostazioniServer{gettone, CSP, mimeTypes, pagine()};
}

Errore avvio(const fs::path& resources, char** environ_, std::string scriptPagina, ValoriAvvio& v) {
  // 1. The web root for web-root mode.
  v.appRoot = resources / "app" / "";
  // 2. The environment map; a distribution build ignores the environment.
  //    The data locations and self-test mode follow from it alone.
  v.env = Ambiente::daProcesso(environ_);
  v.luoghi = luoghiDa(v.env);
  v.selftest = modoSelftestDa(v.env);
  v.debug = v.env.ha("QUIBRA_DEBUG");
  // 3. Interface language.
  v.uiLang = linguaApp(v.luoghi.prefsFile);
  // 4-6. The package.
  v.paccoURL = resources / "app.pak";
  v.conChiave = PACCO_A.size() == 32;
  v.pacco = apriPacco(v.paccoURL, PACCO_A, PACCO_B);
  // A 32-byte key piece marks a keyed build, and a keyed build whose package failed to open serves
  // a broken page.
  v.paginaRotta = v.conChiave && !v.pacco;
  // 7. The access token; never run with a weak one.
  auto t = creaGettone();
  if (!t) return "quibra: the system's secure random generator failed";
  v.gettone = *t;
  // 8-9. Response policy.
  v.CSP = caricaCSP(v.pagine());
  v.mimeTypes = tabellaMime();
  // 10-11.
  v.siteBase = sceltaSiteBase(v.env);
  v.bridgeJS = std::move(scriptPagina);
  return std::nullopt;
}

}  // namespace quibra
