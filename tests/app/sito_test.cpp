/*
 * Checks sitePage, which maps a page key and a language to an address. "legale" and
 * "aggiornamenti" lead to per-language paths under siteBase, and the latter adds ?v= with the app
 * version. "scrivici" leads to a mailto link whose subject carries the version, whatever the
 * language. A language other than lowercase it, de, fr or en falls back to uiLang. An unknown or
 * differently cased key, an empty one or a full URL gives nullopt.
 */
#include "app/sito.h"

#include <gtest/gtest.h>

namespace quibra {
namespace {

TEST(SitePage, AddressesPerKeyAndLanguage) {
  const std::string siteBase = "https://example.test", uiLang = "fr";
  const std::string v = appVersion();
  ASSERT_FALSE(v.empty());
  const std::string mail = sitePage(siteBase, "scrivici", "", uiLang).value();
  EXPECT_EQ(mail.rfind("mailto:", 0), 0u);
  EXPECT_NE(mail.find("?subject=quibra%20" + v + "%20(Mac)"), std::string::npos);
  struct Caso {
    std::string page, lang;
    std::optional<std::string> atteso;
  };
  const std::vector<Caso> casi = {
      {"legale", "it", "https://example.test/it/condizioni/"},
      {"legale", "de", "https://example.test/de/agb/"},
      {"legale", "fr", "https://example.test/fr/conditions/"},
      {"legale", "en", "https://example.test/en/terms/"},
      {"legale", "IT", "https://example.test/fr/conditions/"},
      {"legale", "", "https://example.test/fr/conditions/"},
      {"aggiornamenti", "it", "https://example.test/it/aggiornamenti/?v=" + v},
      {"aggiornamenti", "de", "https://example.test/de/updates/?v=" + v},
      {"aggiornamenti", "en", "https://example.test/en/updates/?v=" + v},
      {"aggiornamenti", "xx", "https://example.test/fr/mises-a-jour/?v=" + v},
      {"scrivici", "it", mail},
      {"scrivici", "de", mail},
      {"Legale", "it", std::nullopt},
      {"https://evil.test/", "en", std::nullopt},
      {"", "en", std::nullopt},
  };
  for (const auto& c : casi)
    EXPECT_EQ(sitePage(siteBase, c.page, c.lang, uiLang), c.atteso) << c.page << " " << c.lang;
}

}  // namespace
}  // namespace quibra
