#pragma once
// Atomic file writes: whole into a temporary file in the destination folder,
// flushed, renamed over the destination, folder flushed. On failure the
// temporary file is removed and the destination is untouched.
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quibra {

// nullopt on success, else the system's error text.
std::optional<std::string> scriviAtomico(const std::filesystem::path& dest,
                                         std::span<const unsigned char> data);
std::optional<std::string> scriviAtomico(const std::filesystem::path& dest, std::string_view text);
// Creates the folder and missing parents; nullopt on success, else error text.
std::optional<std::string> creaCartella(const std::filesystem::path& dir);
// Reads a whole file; nullopt when it cannot be read.
std::optional<std::string> leggiFile(const std::filesystem::path& file);

}  // namespace quibra
