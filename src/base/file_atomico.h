#pragma once
// Atomic file writes: whole into a temporary file in the destination folder,
// flushed, renamed over the destination, folder flushed. On failure the
// temporary file is removed and the destination is untouched. A destination
// that is a symbolic link writes the file it points to (the link stays), and
// a file replaced keeps its permission bits.
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/errore.h"

namespace quibra {

// Fails with the system's error text.
Errore scriviAtomico(const std::filesystem::path& dest, std::span<const unsigned char> data);
Errore scriviAtomico(const std::filesystem::path& dest, std::string_view text);
// Creates the folder and missing parents; fails with the error text.
Errore creaCartella(const std::filesystem::path& dir);
// Reads a whole file; nullopt when it cannot be read.
std::optional<std::string> leggiFile(const std::filesystem::path& file);

}  // namespace quibra
