#pragma once
// Self-test mode, read once from the environment at start-up.
#include <filesystem>
#include <optional>
#include <string>

#include "app/ambiente.h"

namespace quibra {

struct ModoSelftest {
  bool attivo = false;                          // QUIBRA_SELFTEST is set
  std::filesystem::path risultato;              // the result file, absolute
  std::optional<std::filesystem::path> script;  // QUIBRA_SELFTEST_JS
  bool mostra = false;                          // QUIBRA_SELFTEST_SHOW: show the window
  std::optional<double> riduci;                 // QUIBRA_SELFTEST_RIDUCI, seconds
};

ModoSelftest modoSelftestDa(const Ambiente& env);

// QUIBRA_SELFTEST_RIDUCI as seconds: the whole text must be a number.
std::optional<double> secondiRiduci(const std::string& testo);

}  // namespace quibra
