#pragma once
// Writes the sealed package format; used by tools/quibra-pack and the tests.
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "base/errore.h"
#include "package/pacco.h"

namespace quibra {

// Seals the given entries (name -> plain content) into the bytes of a package.
Bytes sigillaPacco(const std::map<std::string, Bytes>& entries, const PackageKey& key);

// Reads every regular file below root (hidden names skipped, except
// ".well-known"); names relative with "/". Fails with a readable text.
Errore raccogliWebRoot(const std::filesystem::path& root, std::map<std::string, Bytes>& out);

// Parses a key file's text: 64 hex characters, optional trailing newline.
std::optional<PackageKey> leggiChiave(const std::string& text);

}  // namespace quibra
