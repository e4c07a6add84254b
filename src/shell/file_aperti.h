#pragma once
// Files opened with the app from the system, read for the page: only local
// files, and only regular ones, so that nothing waits on a network share, a
// pipe or a device. Reading runs off the main thread; nothing here touches
// GTK or WebKit.
#include <string>
#include <vector>

namespace quibra {

struct FileDaAprire {
  std::string percorso;  // local path
  std::string nome;      // last component, as the file system has it
};

// The local files among the URIs, in order (main thread: no I/O). A URI that
// GIO does not see as native, or that has no local path, is left out.
std::vector<FileDaAprire> fileLocali(const std::vector<std::string>& uris);

// The page's argument: a JSON array of {"name", "b64"} for every file that
// is a regular file and reads whole, in order; the others are skipped. Empty
// text when none is left. Blocking: run it on a worker thread.
std::string leggiFileAperti(const std::vector<FileDaAprire>& file);

}  // namespace quibra
