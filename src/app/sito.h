#pragma once
// Addresses of the maker's site pages and the support mail.
#include <optional>
#include <string>

namespace quibra {

std::string appVersion();
// "legale", "aggiornamenti" or "scrivici"; nullopt for any other key.
std::optional<std::string> sitePage(const std::string& page, const std::string& lang);

}  // namespace quibra
