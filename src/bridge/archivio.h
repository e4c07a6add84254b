#pragma once
// The archive folder's entries as the page names them.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quibra {

// The archive folder without its trailing "/", as the page is shown it.
std::string cartellaArchivio(const std::filesystem::path& archiveDir);

// The file inside the archive folder `archiveDir` that `name` denotes: its last path
// component, refused when empty, ".", "..", hidden (leading ".") or holding a
// NUL (which no file name can). The page sees names in NFC while this file
// system keeps names byte for byte, so the entry the list shows under that
// name is used: the entry of exactly that name when it is listed, else a
// listed one whose NFC form equals it; with none listed, the exact name when
// something has it, else any non-hidden entry equal in NFC. Whether the file
// exists is not checked.
std::optional<std::filesystem::path> archiveItem(const std::filesystem::path& archiveDir,
                                                 std::string_view name);

// Whether archive_list shows the entry `nome` of the folder open as
// `cartella` (or AT_FDCWD and a path): a regular file, not a symbolic link.
bool voceElencata(int cartella, const char* nome);

}  // namespace quibra
