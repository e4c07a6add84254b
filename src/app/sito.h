#pragma once
// Addresses of the maker's site pages and the support mail.
#include <optional>
#include <string>

namespace quibra {

std::string appVersion();
// "legale", "aggiornamenti" or "scrivici" on the site at `siteBase`, in `lang`
// when it is one of the four languages, else in `uiLang`; nullopt for any other key.
std::optional<std::string> sitePage(const std::string& siteBase, const std::string& page,
                                    const std::string& lang, const std::string& uiLang);

}  // namespace quibra
