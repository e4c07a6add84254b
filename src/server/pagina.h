#pragma once
// Page lookup, the MIME table and the Content-Security-Policy.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "package/pacco.h"

namespace quibra {

extern const std::string kDefaultCSP;

// Development tools only (bench/quibra-serve): serve appRoot in web-root mode
// even in a build that carries key pieces. Set before any server starts.
extern bool webRootForzata;

// From the package, the web root (build without key) or nowhere (broken package).
std::optional<Bytes> paginaLeggi(std::string_view name);
// The same over explicit state.
std::optional<Bytes> paginaLeggiDa(std::string_view name, const PaccoSigillato* p, bool haveKey,
                                   const std::filesystem::path& root);
// Web-root lookup alone: absent for the root itself and anything outside it.
std::optional<Bytes> leggiDaWebRoot(std::string_view name, const std::filesystem::path& root);

std::string caricaCSP();
std::string cspDa(const std::optional<Bytes>& headers);

std::map<std::string, std::string> tabellaMime();
std::string tipoMime(std::string_view component);

}  // namespace quibra
