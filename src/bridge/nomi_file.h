#pragma once
// File names for saved and archived documents.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace quibra {

inline constexpr std::size_t kMaxCaratteriNome = 180;  // user-perceived characters
// Linux file names are limited to 255 bytes, and the numbered variant adds
// to the name; this keeps every one of them creatable.
inline constexpr std::size_t kMaxByteNome = 220;

// The extension is the text after the last full stop, unless that full stop
// is the first character; `haEstensione` is false for a name without one.
struct NomeDiviso {
  std::string_view base;
  std::string_view ext;
  bool haEstensione = false;
};
NomeDiviso dividiNome(std::string_view name);

// Any text as a file name that is safe to create: never empty, no path
// separators, control or format characters, no leading or trailing spaces and
// full stops, at most 180 characters keeping the extension (and at most
// kMaxByteNome bytes).
std::string safeName(std::string_view name);

// folder/name, or the first "base (n).ext" (n = 2, 3, ...) at which nothing
// exists yet (a dangling symbolic link counts as something), nor an entry
// whose name is the same in NFC.
std::filesystem::path uniqueURL(const std::filesystem::path& folder, std::string_view name);

}  // namespace quibra
