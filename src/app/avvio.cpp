#include "app/avvio.h"

#include <openssl/rand.h>
#include <unistd.h>

#include <cstdio>
#include <system_error>

#include "app/lingua.h"
#include "app/valori.h"
#include "bridge/messaggio.h"
#include "package/chiavi.h"
#include "package/pacco.h"
#include "quibra/config.h"
#include "server/pagina.h"

namespace quibra {

namespace fs = std::filesystem;

std::optional<fs::path> resourceDir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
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
    out.push_back(hex[b >> 4]);
    out.push_back(hex[b & 15]);
  }
  return out;
}

std::string paginaScript() {
  // Each call posts its body { name, args } as JSON text, so that WebKit
  // carries one string rather than converting the body value by value.
  return std::string(R"JS((() => {
  const serializza = )JS") +
         serializzatoreCorpoJS() + ";\n  const chiave = \"" + kChiaveCorpoJson +
         "\";\n  const limite = " + std::to_string(kMaxCorpoJson) + ";\n" + R"JS(
  const call = (name, ...args) =>
    window.webkit.messageHandlers.quibra.postMessage({ [chiave]: serializza({ name, args }, limite) });
  const api = {};
  for (const n of ["save_begin", "save_chunk", "save_finish", "archive_info", "archive_begin",
                   "archive_finish", "archive_list", "archive_read", "archive_delete", "archive_reveal",
                   "prefs_load", "prefs_save", "prefs_merge", "open_url", "selftest_done", "selftest_log",
                   "selftest_snapshot", "selftest_input"]) {
    api[n] = (...a) => call(n, ...a);
  }
  window.pywebview = { api };
  window.__QUIBRA_NATIVE__ = "mac";
})();
)JS";
}

std::string sceltaSiteBase() {
  static const std::string prefix = "http://127.0.0.1:";
  if (envHas("QUIBRA_SITO")) {
    std::string v = envGet("QUIBRA_SITO");
    if (v.compare(0, prefix.size(), prefix) == 0) return v;
  }
  return QUIBRA_SITE_BASE;
}

std::optional<std::string> avvio(const fs::path& resources, char** environ_) {
  // 1. The web root for web-root mode.
  appRoot = resources / "app" / "";
  // 2. The environment map; a distribution build ignores the environment.
  env.clear();
  if (!QUIBRA_DISTRIBUTION && environ_) {
    for (char** e = environ_; *e; ++e) {
      std::string kv(*e);
      auto eq = kv.find('=');
      if (eq == std::string::npos) continue;
      env.emplace(kv.substr(0, eq), kv.substr(eq + 1));
    }
  }
  // 3. Interface language.
  uiLang = linguaApp();
  // 4-6. The package.
  paccoURL = resources / "app.pak";
  pacco = apriPacco();
  paginaRotta = PACCO_A.size() == 32 && !pacco;
  // 7. The access token; never run with a weak one.
  auto t = creaGettone();
  if (!t) return std::string("quibra: the system's secure random generator failed");
  gettone = *t;
  // 8-9. Response policy.
  CSP = caricaCSP();
  mimeTypes = tabellaMime();
  // 10-11.
  siteBase = sceltaSiteBase();
  bridgeJS = paginaScript();
  return std::nullopt;
}

}  // namespace quibra
