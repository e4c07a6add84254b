/*
 * Tests that open_url opens only links that sitePage builds from the fixture's site base and
 * interface language. Every other argument opens nothing: foreign or file URLs, a wrong-case page
 * name, a missing or non-string name, or an empty base. The reply is always true, so only
 * desk.aperti tells the cases apart.
 */
#include "app/sito.h"
#include "comune.h"

namespace quibra::test {
namespace {

class LinkTest : public BridgeTest {
 protected:
  void SetUp() override {
    BridgeTest::SetUp();
    siteBase = "https://quibra.app";
    uiLang = "fr";
  }
};

TEST_F(LinkTest, OpensOnlyWhatSitePageBuilds) {
  struct Caso {
    Valore::Lista args;
    std::optional<std::string> aperto;
  };
  // Built by sitePage itself, so this case checks that open_url hands the site builder's result on
  // unchanged.
  const std::string posta = *sitePage(siteBase, "scrivici", "", uiLang);
  const Caso casi[] = {
      {{"legale", "de"}, "https://quibra.app/de/agb/"},
      {{"legale", "xx"}, "https://quibra.app/fr/conditions/"},
      {{"legale", "IT"}, "https://quibra.app/fr/conditions/"},
      {{"legale"}, "https://quibra.app/fr/conditions/"},
      {{"aggiornamenti", "it"}, "https://quibra.app/it/aggiornamenti/?v=" + appVersion()},
      {{"scrivici", "de"}, posta},
      {{"https://evil.example/"}, std::nullopt},
      {{"file:///etc/passwd"}, std::nullopt},
      {{"LEGALE", "de"}, std::nullopt},
      {{}, std::nullopt},
      {{7, "de"}, std::nullopt},
  };
  for (const auto& c : casi) {
    // Cleared before each case so the check sees only what this one message opened.
    desk.aperti.clear();
    EXPECT_EQ(invia(bridge, msg("open_url", c.args)), Risposta::vero());
    if (c.aperto)
      EXPECT_EQ(desk.aperti, std::vector<std::string>{*c.aperto});
    else
      EXPECT_TRUE(desk.aperti.empty()) << desk.aperti.front();
  }
  // Checked after the loop, so a wrong posta still shows which cases failed.
  EXPECT_TRUE(posta.starts_with("mailto:"));
}

TEST_F(LinkTest, AnAddressThatIsNotAUrlOpensNothing) {
  siteBase = "";  // "/de/agb/" alone is no URL
  // With an empty base, sitePage yields only a relative path, and open_url then opens nothing.
  EXPECT_EQ(invia(bridge, msg("open_url", {"legale", "de"})), Risposta::vero());
  EXPECT_TRUE(desk.aperti.empty());
}

}  // namespace
}  // namespace quibra::test
