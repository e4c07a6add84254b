#pragma once
// For benchmarks that call the bridge without a desktop: the shared stand-in,
// set so that a save panel is cancelled at once (the pending save is dropped
// unwritten), the trash always works, later() runs at once, and nothing else
// happens. The benchmarks run outside self-test mode.
#include <filesystem>
#include <map>
#include <string>
#include <utility>

#include "app/ambiente.h"
#include "app/luoghi.h"
#include "bridge/bridge.h"
#include "bridge/desktop.h"
#include "desktop_finto.h"

namespace quibra {

class DesktopVuoto : public DesktopFinto {
 public:
  DesktopVuoto() {
    rispostaPannello = std::optional<std::filesystem::path>();
    cestino = [](const std::filesystem::path&) -> Errore { return std::nullopt; };
    subito = true;
  }
};

inline Messaggio messaggio(const std::string& name, Valore::Lista args) {
  return Valore::oggetto({{"name", Valore(name)}, {"args", Valore(std::move(args))}});
}

// The bridge's settings as start-up makes them from these variables.
inline ImpostazioniBridge impostazioniDa(std::map<std::string, std::string> variabili) {
  const Ambiente env(std::move(variabili));
  return ImpostazioniBridge{luoghiDa(env), "https://quibra.app", [] { return std::string("en"); }};
}

}  // namespace quibra
