#pragma once
// The application delegate: builds the server, the bridge, the web view, the
// window, the theme and the quit path from the start-up values, and answers
// the application's own signals. Each part keeps its own state.
#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string>

#include "app/avvio.h"
#include "bridge/bridge.h"
#include "bridge/comandi_selftest.h"
#include "selftest/desktop_selftest_gtk.h"
#include "server/local_server.h"
#include "shell/desktop_gtk.h"
#include "shell/finestra.h"
#include "shell/tema.h"
#include "shell/uscita.h"
#include "shell/vista_web.h"

namespace quibra {

class AppDelegate {
 public:
  // The start-up values must outlive the delegate. Connects the
  // application's signals: startup (the launch), activate, open (files from
  // the desktop or a second launch) and query-end (the session).
  AppDelegate(const ValoriAvvio& valori, GtkApplication* app);
  AppDelegate(const AppDelegate&) = delete;
  AppDelegate& operator=(const AppDelegate&) = delete;

 private:
  // Launch (GApplication "startup").
  void avvia();
  void buildMenu();
  void mostraAvviso(const std::string& messaggio, const std::string& dettaglio);
  // The start-failure alert, then the quit.
  void nonParte();
  // What follows every finished page load.
  void paginaCaricata();

  const ValoriAvvio& valori_;
  GtkApplication* const app_;
  // The interface language: start-up's choice, then the preferences' after
  // every page load.
  std::string uiLang_;
  LocalServer server_;
  Tema tema_;
  // The bridge's desktop acts on the window, built below; it keeps only a
  // reference to it.
  DesktopGtk desktop_;
  // Only in self-test mode: the self-test's commands, added to the bridge,
  // and their desktop (the window, the view and the quit path).
  std::optional<DesktopSelftestGtk> desktopSelftest_;
  std::optional<ComandiSelftest> comandiSelftest_;
  Bridge bridge_;
  VistaWeb vista_;
  Finestra finestra_;
  Uscita uscita_;
};

}  // namespace quibra
