#include "app/avvio.h"

#include <gtest/gtest.h>

#include "app/valori.h"
#include "bridge/messaggio.h"
#include "quibra/config.h"

namespace quibra {
namespace {

TEST(Avvio, TokensAreFreshLowerHex) {
  auto a = creaGettone(), b = creaGettone();
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b);
  for (const auto& t : {*a, *b}) {
    EXPECT_EQ(t.size(), 48u);
    EXPECT_EQ(t.find_first_not_of("0123456789abcdef"), std::string::npos) << t;
  }
}

TEST(Avvio, SiteBaseOverrideOnlyForLoopback) {
  const auto saved = env;
  struct Caso {
    std::optional<std::string> sito;
    std::string atteso;
  };
  const std::vector<Caso> casi = {
      {std::nullopt, QUIBRA_SITE_BASE},
      {"http://127.0.0.1:9000", "http://127.0.0.1:9000"},
      {"http://127.0.0.1:9000/", "http://127.0.0.1:9000/"},
      {"http://localhost:9000", QUIBRA_SITE_BASE},
      {"https://127.0.0.1:9000", QUIBRA_SITE_BASE},
      {"http://127.0.0.1", QUIBRA_SITE_BASE},
      {"", QUIBRA_SITE_BASE},
  };
  for (const auto& c : casi) {
    env.clear();
    if (c.sito) env["QUIBRA_SITO"] = *c.sito;
    EXPECT_EQ(sceltaSiteBase(), c.atteso);
  }
  env = saved;
}

TEST(Avvio, PageScriptDefinesTheEighteenCommands) {
  const std::string js = paginaScript();
  // The body { name, args } travels as JSON text under the bridge's key.
  EXPECT_NE(js.find("window.webkit.messageHandlers.quibra.postMessage({ [chiave]: serializza({ name, args }, "
                    "limite) })"),
            std::string::npos);
  EXPECT_NE(js.find(std::string("const chiave = \"") + kChiaveCorpoJson + "\";"), std::string::npos);
  EXPECT_NE(js.find("const limite = " + std::to_string(kMaxCorpoJson) + ";"), std::string::npos);
  EXPECT_NE(js.find("window.__QUIBRA_NATIVE__ = \"mac\""), std::string::npos);
  for (const char* n :
       {"save_begin", "save_chunk", "save_finish", "archive_info", "archive_begin", "archive_finish",
        "archive_list", "archive_read", "archive_delete", "archive_reveal", "prefs_load", "prefs_save",
        "prefs_merge", "open_url", "selftest_done", "selftest_log", "selftest_snapshot", "selftest_input"})
    EXPECT_NE(js.find(std::string("\"") + n + "\""), std::string::npos) << n;
}

}  // namespace
}  // namespace quibra
