#include "app/luoghi.h"

#include <glib.h>

#include <cstdio>
#include <cstdlib>

#include "app/valori.h"

namespace quibra {

namespace fs = std::filesystem;

namespace {
// A plain file-system path: absolute as is, relative to the current directory
// at the time of the call; no "~" expansion.
fs::path comePercorso(const std::string& value) {
  fs::path p(value);
  if (p.is_absolute()) return p;
  std::error_code ec;
  fs::path cwd = fs::current_path(ec);
  return ec ? p : cwd / p;
}

fs::path comeCartella(fs::path p) {
  if (!p.has_filename()) return p;
  return p / "";
}
}  // namespace

fs::path userDataDir() {
  const gchar* d = g_get_user_data_dir();
  if (!d || !*d) {
    // There is no other fallback for where user data lives.
    std::fputs("quibra: no user data directory\n", stderr);
    std::exit(1);
  }
  return fs::path(d);
}

std::optional<fs::path> selftestHome() {
  if (!envHas("QUIBRA_SELFTEST")) return std::nullopt;
  fs::path r = comePercorso(envGet("QUIBRA_SELFTEST"));
  return comeCartella(r.parent_path() / "dati-prova");
}

fs::path archiveDir() {
  if (envHas("QUIBRA_ARCHIVE_DIR")) return comeCartella(comePercorso(envGet("QUIBRA_ARCHIVE_DIR")));
  if (auto h = selftestHome()) return comeCartella(*h / "archivio");
  return comeCartella(userDataDir() / "Quibra" / "Archivio");
}

fs::path prefsFile() {
  if (envHas("QUIBRA_PREFS_FILE")) return comePercorso(envGet("QUIBRA_PREFS_FILE"));
  if (auto h = selftestHome()) return *h / "preferenze.json";
  return userDataDir() / "Quibra" / "preferenze.json";
}

}  // namespace quibra
