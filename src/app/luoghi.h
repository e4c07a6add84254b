#pragma once
// Data locations: recomputed from env on every call, nothing touched on disk.
#include <filesystem>
#include <optional>

namespace quibra {

std::optional<std::filesystem::path> selftestHome();  // "<dir of QUIBRA_SELFTEST>/dati-prova/"
std::filesystem::path archiveDir();                   // directory, trailing "/"
std::filesystem::path prefsFile();
// GLib's user data directory (XDG_DATA_HOME, usually ~/.local/share).
std::filesystem::path userDataDir();

}  // namespace quibra
