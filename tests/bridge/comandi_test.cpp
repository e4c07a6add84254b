// The page script, the web app's mock host and the dispatch table name the
// same commands: the bridge's list.
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "bridge/messaggio.h"
#include "bridge/script_pagina.h"
#include "comune.h"

namespace quibra::test {
namespace {

std::set<std::string> elenco() {
  std::set<std::string> s;
  for (auto n : Bridge::nomiComandi()) s.emplace(n);
  return s;
}

TEST(Comandi, EveryListedCommandIsDispatchedAndOnlyThose) {
  FakeDesktop desk;
  Bridge bridge(desk, ImpostazioniBridge{});
  EXPECT_EQ(elenco().size(), Bridge::nomiComandi().size()) << "a name listed twice";
  for (const auto& n : elenco()) {
    auto rs = inviaAsync(bridge, msg(n));
    for (const auto& r : *rs) EXPECT_NE(r, Risposta::conErrore("unknown")) << n;
  }
  EXPECT_EQ(invia(bridge, msg("not_a_command")), Risposta::conErrore("unknown"));
}

TEST(Comandi, PageScriptDefinesTheListedCommands) {
  const std::string js = paginaScript();
  for (const auto& n : elenco()) EXPECT_NE(js.find("\"" + n + "\""), std::string::npos) << n;
  EXPECT_NE(
      paginaScript({"save_begin", "prefs_load"}).find("for (const n of [\"save_begin\", \"prefs_load\"])"),
      std::string::npos);
  // The body { name, args } travels as JSON text under the bridge's key.
  EXPECT_NE(js.find("window.webkit.messageHandlers.quibra.postMessage({ [chiave]: serializza({ name, args }, "
                    "limite) })"),
            std::string::npos);
  EXPECT_NE(js.find(std::string("const chiave = \"") + kChiaveCorpoJson + "\";"), std::string::npos);
  EXPECT_NE(js.find("const limite = " + std::to_string(kMaxCorpoJson) + ";"), std::string::npos);
  EXPECT_NE(js.find("window.__QUIBRA_NATIVE__ = \"mac\""), std::string::npos);
}

TEST(Comandi, MockHostOfTheWebAppOffersTheListedCommands) {
  std::ifstream f(QUIBRA_MOCK_HOST);
  ASSERT_TRUE(f) << QUIBRA_MOCK_HOST;
  std::ostringstream s;
  s << f.rdbuf();
  const std::string testo = s.str();
  std::set<std::string> offerti;
  static const std::regex chiave(R"((?:^|\n)\s+([a-z]+_[a-z]+):\s)");
  for (auto it = std::sregex_iterator(testo.begin(), testo.end(), chiave); it != std::sregex_iterator(); ++it)
    offerti.insert((*it)[1]);
  EXPECT_EQ(offerti, elenco());
}

}  // namespace
}  // namespace quibra::test
