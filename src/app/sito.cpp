/*
 * Builds the addresses of the site's legal and updates pages and the support mail for three page
 * keys. The language comes from the request when it is one of the four, else from the interface
 * language; the version is appended where the page needs it.
 */
#include "app/sito.h"

#include "quibra/config.h"

namespace quibra {

std::string appVersion() { return QUIBRA_VERSION; }

std::optional<std::string> sitePage(const std::string& siteBase, const std::string& page,
                                    const std::string& lang, const std::string& uiLang) {
  // An unknown request language like "es" defers to uiLang; if uiLang is also unknown, English
  // pages follow.
  std::string l = (lang == "it" || lang == "de" || lang == "fr" || lang == "en") ? lang : uiLang;
  if (page == "legale") {
    if (l == "it") return siteBase + "/it/condizioni/";
    if (l == "de") return siteBase + "/de/agb/";
    if (l == "fr") return siteBase + "/fr/conditions/";
    return siteBase + "/en/terms/";
  }
  if (page == "aggiornamenti") {
    std::string path = l == "it"   ? "/it/aggiornamenti/"
                       : l == "de" ? "/de/updates/"
                       : l == "fr" ? "/fr/mises-a-jour/"
                                   : "/en/updates/";
    // With l "it" this yields siteBase + "/it/aggiornamenti/?v=" + the version.
    return siteBase + path + "?v=" + appVersion();
  }
  // The mail address ignores both siteBase and the language.
  if (page == "scrivici") {
    // The subject tag is what support filters on; kept as the other hosts send it.
    return std::string("mailto:") + QUIBRA_SUPPORT_MAIL + "?subject=quibra%20" + appVersion() + "%20(Mac)";
  }
  return std::nullopt;
}

}  // namespace quibra
