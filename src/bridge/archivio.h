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
// system keeps names byte for byte, so when no entry has exactly that name a
// non-hidden entry whose NFC form equals it is used instead. Whether the file
// exists is not checked.
std::optional<std::filesystem::path> archiveItem(const std::filesystem::path& archiveDir,
                                                 std::string_view name);

}  // namespace quibra
