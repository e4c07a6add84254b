#pragma once
// For benchmarks that call the bridge without a desktop: a save panel is
// cancelled at once (the pending save is dropped unwritten), later() runs at
// once, and nothing else happens.
#include <filesystem>
#include <map>
#include <string>
#include <utility>

#include "app/ambiente.h"
#include "app/luoghi.h"
#include "app/modo_selftest.h"
#include "bridge/bridge.h"
#include "bridge/desktop.h"

namespace quibra {

class DesktopVuoto : public Desktop {
 public:
  void savePanel(const std::string&, const std::optional<std::filesystem::path>&,
                 const std::optional<std::string>&, Scelta s) override {
    s(std::nullopt);
  }
  void openURI(const std::string&) override {}
  Errore trash(const std::filesystem::path&) override { return std::nullopt; }
  void refreshTheme() override {}
  void quit() override {}
  void later(std::function<void()> fn) override { fn(); }
  bool hasWindow() const override { return false; }
  bool hasWebView() const override { return false; }
  void snapshot(Istantanea done) override { done(std::nullopt, std::nullopt); }
  void playInput(std::vector<InputEvent>, std::function<void()> done) override { done(); }
};

inline Messaggio messaggio(const std::string& name, Valore::Lista args) {
  return Valore::oggetto({{"name", Valore(name)}, {"args", Valore(std::move(args))}});
}

// The bridge's settings as start-up makes them from these variables.
inline ImpostazioniBridge impostazioniDa(std::map<std::string, std::string> variabili) {
  const Ambiente env(std::move(variabili));
  return ImpostazioniBridge{luoghiDa(env), modoSelftestDa(env), "https://quibra.app",
                            [] { return std::string("en"); }};
}

}  // namespace quibra
