#pragma once
// The one stand-in for the self-test commands' desktop that tests and fuzz
// targets use: it records what the commands ask of it and answers either at
// once or when the caller says, as each set-up chooses.
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "bridge/desktop_selftest.h"

namespace quibra {

class DesktopSelftestFinto : public DesktopSelftest {
 public:
  bool finestra = true;
  bool web = true;
  // Set: a snapshot answers at once with it and input is played at once;
  // unset: both wait in `istantanee` and `inputFatto`.
  std::optional<Png> istantanea;

  std::vector<Istantanea> istantanee;
  std::vector<std::vector<InputEvent>> input;
  std::vector<std::function<void()>> inputFatto;
  int uscite = 0;  // quits asked for

  bool hasWindow() const override { return finestra; }
  bool hasWebView() const override { return web; }
  void snapshot(Istantanea fatto) override {
    if (istantanea) return fatto(*istantanea, std::nullopt);
    istantanee.push_back(std::move(fatto));
  }
  void playInput(std::vector<InputEvent> ev, std::function<void()> fatto) override {
    input.push_back(std::move(ev));
    if (istantanea) return fatto();
    inputFatto.push_back(std::move(fatto));
  }
  void quit() override { ++uscite; }
};

}  // namespace quibra
