#pragma once
// The one stand-in for the desktop that tests, fuzz targets and benchmarks
// give the bridge: it records what the bridge asks of it and answers either
// at once or when the caller says, as each set-up chooses. The self-test
// commands' desktop has its own (desktop_selftest_finto.h).
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bridge/desktop.h"

namespace quibra {

class DesktopFinto : public Desktop {
 public:
  struct Pannello {
    std::string nome;
    std::optional<std::filesystem::path> cartella;
    std::optional<std::string> tipo;
    Scelta scelta;
  };

  // Set: the save panel answers at once with this (a path, or nothing for
  // a cancel); unset: it waits in `pannelli` until the caller answers.
  std::optional<std::optional<std::filesystem::path>> rispostaPannello;
  // What moving a file to the trash does; by default it fails.
  std::function<Errore(const std::filesystem::path&)> cestino = [](const std::filesystem::path&) -> Errore {
    return "trash";
  };
  // later() runs its task at once instead of queueing it in `dopo`.
  bool subito = false;

  std::vector<Pannello> pannelli;     // panels still waiting
  std::vector<std::string> proposti;  // the name every panel offered
  std::vector<std::string> aperti;    // URIs opened
  std::vector<std::filesystem::path> cestinati;
  int temi = 0;
  std::vector<std::function<void()>> dopo;

  void savePanel(const std::string& nome, const std::optional<std::filesystem::path>& cartella,
                 const std::optional<std::string>& tipo, Scelta scelta) override {
    proposti.push_back(nome);
    if (rispostaPannello) return scelta(*rispostaPannello);
    pannelli.push_back({nome, cartella, tipo, std::move(scelta)});
  }
  void openURI(const std::string& uri) override { aperti.push_back(uri); }
  Errore trash(const std::filesystem::path& file) override {
    cestinati.push_back(file);
    return cestino(file);
  }
  void refreshTheme() override { ++temi; }
  void later(std::function<void()> fn) override {
    if (subito) return fn();
    dopo.push_back(std::move(fn));
  }

  // Runs the tasks queued so far (not those they queue).
  void eseguiDopo() {
    auto d = std::move(dopo);
    dopo.clear();
    for (auto& f : d) f();
  }
  // Runs queued tasks until none is left.
  void eseguiTuttoDopo() {
    while (!dopo.empty()) eseguiDopo();
  }
};

}  // namespace quibra
