#pragma once
// The desktop facts the bridge reads through GLib/GIO (no display needed).
#include <filesystem>
#include <optional>
#include <string>

#include "base/errore.h"

namespace quibra {

// The XDG download directory, or nothing when the user has none set.
std::optional<std::filesystem::path> cartellaDownload();
// The MIME type GIO guesses for the file name's extension, when it is more
// specific than generic data (not application/octet-stream, not uncertain).
std::optional<std::string> tipoContenuto(const std::string& fileName);
// file:// URI of an absolute path.
std::optional<std::string> uriDaPercorso(const std::filesystem::path& p);
// True when the text parses as an absolute URI.
bool uriValido(const std::string& text);
// A path as text the page can show: the path itself when it is UTF-8, else
// GLib's display form of it (what it cannot convert becomes U+FFFD).
std::string percorsoMostrato(const std::filesystem::path& p);
// GIO's move to the trash; nullopt on success, else the GError's message.
Errore spostaNelCestino(const std::filesystem::path& file);

}  // namespace quibra
