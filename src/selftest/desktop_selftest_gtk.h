#pragma once
// The self-test commands' desktop on GTK and WebKitGTK: snapshots of the web
// view, synthetic input into the window, and the quit.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <utility>
#include <vector>

#include "bridge/desktop_selftest.h"

namespace quibra {

class DesktopSelftestGtk : public DesktopSelftest {
 public:
  // What it acts on, given by the application.
  struct Legami {
    std::function<GtkWindow*()> finestra;   // null before the launch and once it is gone
    std::function<WebKitWebView*()> vista;  // likewise
    std::function<void()> esci;             // the normal quit path
  };
  explicit DesktopSelftestGtk(Legami legami) : legami_(std::move(legami)) {}

  bool hasWindow() const override;
  bool hasWebView() const override;
  void snapshot(Istantanea done) override;
  void playInput(std::vector<InputEvent> events, std::function<void()> done) override;
  void quit() override;

 private:
  const Legami legami_;
};

}  // namespace quibra
