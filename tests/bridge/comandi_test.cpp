// The page script, the web app's mock host and the dispatch tables name the
// same commands: the bridge's list, and in self-test mode the self-test's.
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include "bridge/messaggio.h"
#include "bridge/script_pagina.h"
#include "comune.h"

namespace quibra::test {
namespace {

// The set drops duplicates, so its size equals the list's size only when no name appears twice.
std::set<std::string> insieme(const std::vector<std::string_view>& nomi) {
  return std::set<std::string>(nomi.begin(), nomi.end());
}

// An active self-test mode; its result path is only handed to ComandiSelftest.
ModoSelftest inSelftest() {
  ModoSelftest m;
  m.attivo = true;
  m.risultato = "/nonexistent/out.json";
  return m;
}

// In both modes every listed name must get some reply other than "unknown", an unlisted name must
// get "unknown", and the list must be the bridge's names followed by the self-test's.
TEST(Comandi, EveryListedCommandIsDispatchedAndOnlyThose) {
  FakeDesktop desk;
  DesktopSelftestFinto prova;
  const auto nomi = comandiDellaPagina();
  EXPECT_EQ(insieme(nomi).size(), nomi.size()) << "a name listed twice";
  for (const ModoSelftest& modo : {ModoSelftest{}, inSelftest()}) {
    SCOPED_TRACE(modo.attivo ? "self-test" : "normal");
    Bridge bridge(desk, ImpostazioniBridge{});
    ComandiSelftest selftest(prova, modo.risultato);
    // The self-test's commands are added only in self-test mode, as start-up does.
    if (modo.attivo) bridge.aggiungiComandi(selftest);
    for (const auto& n : insieme(nomi)) {
      // Replies are collected rather than expected one at a time, because a command may answer
      // after ricevi returns; only those already received are checked.
      auto rs = inviaAsync(bridge, msg(n));
      for (const auto& r : *rs) EXPECT_NE(r, Risposta::conErrore("unknown")) << n;
    }
    EXPECT_EQ(invia(bridge, msg("not_a_command")), Risposta::conErrore("unknown"));
  }
  auto tutti = Bridge::nomiComandi();
  for (auto n : ComandiSelftest::nomiComandi()) tutti.push_back(n);
  // Vector equality, so order counts too: the bridge's names first, then the self-test's.
  EXPECT_EQ(nomi, tutti);
}

// An added command is answered as the page's own are: a failure it throws
// becomes its one reply.
TEST(Comandi, AddedCommandsAnswerOnceAsTheBridgesOwn) {
  // The test expects "lancia"'s exception message to become its error reply, and only the first of
  // "due"'s two replies to reach the caller, since invia expects exactly one.
  struct Prova : AltriComandi {
    bool esegui(std::string_view nome, const Argomenti&, Rispondi& r) override {
      if (nome == "lancia") throw std::runtime_error("boom");
      // Returning false means not handled here, so "nessuno" falls through to the bridge's
      // "unknown".
      if (nome != "due") return false;
      r(Risposta::vero());
      r(Risposta::conErrore("again"));
      return true;
    }
  } altri;
  FakeDesktop desk;
  Bridge bridge(desk, ImpostazioniBridge{});
  bridge.aggiungiComandi(altri);
  EXPECT_EQ(invia(bridge, msg("lancia")), Risposta::conErrore("boom"));
  EXPECT_EQ(invia(bridge, msg("due")), Risposta::vero());
  EXPECT_EQ(invia(bridge, msg("nessuno")), Risposta::conErrore("unknown"));
}

TEST(Comandi, PageScriptDefinesTheListedCommands) {
  const std::string normale = paginaScript();
  for (const auto& n : comandiDellaPagina())
    EXPECT_NE(normale.find("\"" + std::string(n) + "\""), std::string::npos) << n;
  EXPECT_NE(paginaScript(std::vector<std::string_view>{"save_begin", "prefs_load"})
                .find("for (const n of [\"save_begin\", \"prefs_load\"])"),
            std::string::npos);
  // The body { name, args } travels as JSON text under the bridge's key.
  const std::string& js = normale;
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
    // Position 0 means an unindented line and npos a blank one; both are skipped.
    if (inizio == 0 || inizio == std::string::npos) continue;
    const auto due = riga.find(':', inizio);
    // The name must be followed by a colon and a space.
    if (due == std::string::npos || due + 1 >= riga.size() || riga[due + 1] != ' ') continue;
    const std::string nome = riga.substr(inizio, due - inizio);
    // Only lowercase names with an underscore count: "  save_begin: ..." gives "save_begin", while
    // "  name: x" and "  saveBegin: x" are skipped.
    const bool parola = !nome.empty() && nome.find('_') != std::string::npos &&
                        nome.find_first_not_of("abcdefghijklmnopqrstuvwxyz_") == std::string::npos;
    if (parola) offerti.insert(nome);
  }
  // It stands in for the host outside self-test mode.
  EXPECT_EQ(offerti, insieme(comandiDellaPagina()));
}

}  // namespace
}  // namespace quibra::test
