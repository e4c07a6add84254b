#pragma once
// Data locations, computed once from the environment at start-up; nothing is
// touched on disk.
#include <filesystem>
#include <optional>

#include "app/ambiente.h"

namespace quibra {

struct Luoghi {
  std::optional<std::filesystem::path> selftestHome;  // "<dir of QUIBRA_SELFTEST>/dati-prova/"
  std::filesystem::path archiveDir;                   // directory, trailing "/"
  std::filesystem::path prefsFile;
  // Neither an override nor a self-test home: the user's own archive.
  bool archivioPredefinito = true;
};

// Relative values are taken against the current folder; no "~" expansion.
Luoghi luoghiDa(const Ambiente& env);
// GLib's user data directory (XDG_DATA_HOME, usually ~/.local/share).
std::filesystem::path userDataDir();

}  // namespace quibra
