#pragma once
// The archive folder's entries as the page names them.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quibra {

// The most bytes one archive_read gives, whatever length it asks for: more
// than the web application asks for at a time (3 MiB; a shorter answer ends
// its loop), and as Base64 far below the longest string the page's engine
// holds.
inline constexpr std::int64_t kMaxLetturaArchivio = std::int64_t{16} << 20;
// Names longer than this (in bytes) are refused before they are normalized:
// a file name holds at most 255 bytes, and its NFC form, which the page is
// shown, at most three times as many.
inline constexpr std::size_t kMaxByteNomeArchivio = 3 * 255;

// The archive folder without its trailing "/", as the page is shown it.
std::string cartellaArchivio(const std::filesystem::path& archiveDir);

// The file inside the archive folder `archiveDir` that `name` denotes: its last path
// component, refused when empty, ".", "..", hidden (leading "."), holding a
// NUL (which no file name can) or longer than kMaxByteNomeArchivio. The page sees names in NFC while this
// file system keeps names byte for byte, so the entry the list shows under that name is used: the entry of
// exactly that name when it is listed, else a listed one whose NFC form equals it; with none listed, the
// exact name when something has it, else any non-hidden entry equal in NFC. Whether the file exists is not
// checked.
std::optional<std::filesystem::path> archiveItem(const std::filesystem::path& archiveDir,
                                                 std::string_view name);

// Whether archive_list shows the entry `nome` of the folder open as
// `cartella` (or AT_FDCWD and a path): a regular file, not a symbolic link.
bool voceElencata(int cartella, const char* nome);

// Opens an archive file for reading as archive_list shows it: a regular file,
// its last component not followed when it is a link, and never waiting (a
// FIFO, a device). The type is checked on the open descriptor, so nothing
// swapped in meanwhile is read. -1 with errno set (EINVAL when the entry is
// there but not a regular file).
int apriVoce(const std::filesystem::path& file);
// Whether the entry is one archive_list shows, checked on a descriptor of
// the entry itself (a link is not followed, nothing is opened for reading);
// false with errno set.
bool voceRegolare(const std::filesystem::path& file);

}  // namespace quibra
