/*
 * Derives the archive folder and the preferences file from the environment. An explicit variable
 * wins; otherwise a self-test run puts both under a "dati-prova" folder beside the self-test
 * result file; otherwise both go under GLib's user data directory in "Quibra".
 */
#include "app/luoghi.h"

#include <glib.h>

#include <cstdio>
#include <cstdlib>

namespace quibra {

namespace fs = std::filesystem;

namespace {
// A plain file-system path: absolute as is, relative to the current directory;
// no "~" expansion.
fs::path comePercorso(const std::string& value) {
  fs::path p(value);
  if (p.is_absolute()) return p;
  std::error_code ec;
  fs::path cwd = fs::current_path(ec);
  // If the current folder cannot be read, the relative path is kept as given.
  return ec ? p : cwd / p;
}

fs::path comeCartella(fs::path p) {
  // A path already ending in a separator has no filename and is kept; appending "" otherwise turns
  // "/a/b" into "/a/b/".
  if (!p.has_filename()) return p;
  return p / "";
}
}  // namespace

fs::path userDataDir() {
  const gchar* d = g_get_user_data_dir();
  if (!d || !*d) {
    // There is no other fallback for where user data lives.
    std::fputs("quibra: no user data directory\n", stderr);
    // The process ends here, and only when some location is not overridden and falls back to user
    // data.
    std::exit(1);
  }
  return fs::path(d);
}

Luoghi luoghiDa(const Ambiente& env) {
  Luoghi l;
  if (env.ha("QUIBRA_SELFTEST"))
    l.selftestHome = comeCartella(comePercorso(env.leggi("QUIBRA_SELFTEST")).parent_path() / "dati-prova");
  if (env.ha("QUIBRA_ARCHIVE_DIR"))
    l.archiveDir = comeCartella(comePercorso(env.leggi("QUIBRA_ARCHIVE_DIR")));
  else if (l.selftestHome)
    l.archiveDir = comeCartella(*l.selftestHome / "archivio");
  else
    l.archiveDir = comeCartella(userDataDir() / "Quibra" / "Archivio");
  if (env.ha("QUIBRA_PREFS_FILE"))
    l.prefsFile = comePercorso(env.leggi("QUIBRA_PREFS_FILE"));
  else if (l.selftestHome)
    l.prefsFile = *l.selftestHome / "preferenze.json";
  else
    l.prefsFile = userDataDir() / "Quibra" / "preferenze.json";
  // True only for the default archive; an explicit preferences file alone leaves it true.
  l.archivioPredefinito = !env.ha("QUIBRA_ARCHIVE_DIR") && !l.selftestHome;
  return l;
}

}  // namespace quibra
