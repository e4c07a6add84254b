// quibra-pack: seals a web root into the package format, or extracts one with
// the host's own reader. Keys come only from a key file.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/file_atomico.h"
#include "package/pacco.h"
#include "package/scrittore.h"

namespace fs = std::filesystem;
using namespace quibra;

namespace {
// Usage errors exit with 2, kept apart from 1, which reports a failed seal or extraction.
int uso() {
  std::fputs(
      "usage: quibra-pack --key-file KEYFILE WEBROOT OUT.pak\n"
      "       quibra-pack --key-file KEYFILE --extract PAK DIR\n",
      stderr);
  return 2;
}

int errore(const std::string& msg) {
  std::fprintf(stderr, "quibra-pack: %s\n", msg.c_str());
  return 1;
}

// Collects the web root, warns without failing when index.html is missing, and seals. An exception
// from sealing becomes exit code 1, and the output file is written atomically.
int sigilla(const PackageKey& key, const fs::path& root, const fs::path& out) {
  std::map<std::string, Bytes> entries;
  if (auto e = raccogliWebRoot(root, entries)) return errore(*e);
  if (entries.find("index.html") == entries.end())
    std::fprintf(stderr, "quibra-pack: warning: %s has no index.html\n", root.c_str());
  Bytes pak;
  try {
    pak = sigillaPacco(entries, key);
  } catch (const std::exception& e) {
    return errore(e.what());
  }
  if (auto e = scriviAtomico(out, pak)) return errore("cannot write " + out.string() + ": " + *e);
  return 0;
}

// Writes every entry that reads and has a safe name. Unreadable or escaping entries are reported
// and counted, but the loop goes on. A failure to create a folder or write a file stops at once
// with 1.
int estrai(const PackageKey& key, const fs::path& pak, const fs::path& dir) {
  auto p = PaccoSigillato::apri(pak, key);
  if (!p) return errore(pak.string() + " does not open (missing, damaged, or sealed with another key)");
  int absent = 0;
  for (const auto& name : p->nomi()) {
    auto bytes = p->leggi(name);
    if (!bytes) {
      std::fprintf(stderr, "quibra-pack: entry reads absent: %s\n", name.c_str());
      ++absent;
      continue;
    }
    // Entry names come from an authenticated index, but never let one leave DIR.
    fs::path rel = fs::path(name).lexically_normal();
    // Normalising first catches disguised escapes: "a/../../x" becomes "../x", whose first element
    // is "..", so it is skipped.
    if (rel.is_absolute() || rel.empty() || *rel.begin() == "..") {
      std::fprintf(stderr, "quibra-pack: entry name outside the folder: %s\n", name.c_str());
      ++absent;
      continue;
    }
    fs::path dest = dir / rel;
    if (auto e = creaCartella(dest.parent_path()))
      return errore("cannot create " + dest.parent_path().string() + ": " + *e);
    if (auto e = scriviAtomico(dest, *bytes)) return errore("cannot write " + dest.string() + ": " + *e);
  }
  // Any skipped entry makes the run exit with 1, even though the other files were written.
  return absent ? 1 : 0;
}
}  // namespace

// The key file must come first. Five arguments with --extract extract, four arguments seal, and
// anything else prints usage.
int main(int argc, char** argv) {
  std::vector<std::string> a(argv + 1, argv + argc);
  if (a.size() < 2 || a[0] != "--key-file") return uso();
  auto text = leggiFile(a[1]);
  if (!text) return errore("cannot read the key file " + a[1]);
  auto key = leggiChiave(*text);
  // A key file that reads but does not parse as a key stops before any package is touched.
  if (!key) return errore("the key file " + a[1] + " must hold 64 hexadecimal characters");
  if (a.size() == 5 && a[2] == "--extract") return estrai(*key, a[3], a[4]);
  if (a.size() == 4) return sigilla(*key, a[2], a[3]);
  return uso();
}
