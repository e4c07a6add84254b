// The page script, the web app's mock host and the dispatch table name the
// same commands: the bridge's list.
#include <fstream>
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
  // Members written "  name_with_underscore: ..." at the start of a line.
  std::set<std::string> offerti;
  std::istringstream righe(testo);
  for (std::string riga; std::getline(righe, riga);) {
    const auto inizio = riga.find_first_not_of(" \t");
    if (inizio == 0 || inizio == std::string::npos) continue;
    const auto due = riga.find(':', inizio);
    if (due == std::string::npos || due + 1 >= riga.size() || riga[due + 1] != ' ') continue;
    const std::string nome = riga.substr(inizio, due - inizio);
    const bool parola = !nome.empty() && nome.find('_') != std::string::npos &&
                        nome.find_first_not_of("abcdefghijklmnopqrstuvwxyz_") == std::string::npos;
    if (parola) offerti.insert(nome);
  }
  EXPECT_EQ(offerti, elenco());
}

}  // namespace
}  // namespace quibra::test
