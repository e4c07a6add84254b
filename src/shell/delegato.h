#pragma once
// The application delegate: owns the window, the web view, the server and the
// bridge, and answers the application's and the web view's events.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "bridge/bridge.h"
#include "server/local_server.h"

namespace quibra {

class DesktopGtk;
struct LetturaFile;

class AppDelegate {
 public:
  AppDelegate();
  ~AppDelegate();

  GtkApplication* app = nullptr;
  GtkWidget* window = nullptr;  // GtkApplicationWindow
  WebKitWebView* web = nullptr;
  LocalServer server;
  std::unique_ptr<DesktopGtk> desktop;
  std::unique_ptr<Bridge> bridge;
  std::vector<std::string> pendingOpen;  // file URIs, in arrival order
  bool loaded = false;
  // WebKit ends a failed load with "finished" too; that one is not a page.
  bool caricamentoFallito = false;
  bool chiusuraConfermata = false;

  // GApplication "startup": the launch of the window and web view.
  void applicationDidFinishLaunching();
  // GApplication "open": files from the desktop or a second launch.
  void apriFile(const std::vector<std::string>& uris);
  void deliverOpenFiles();
  void paginaCaricata();
  void buildMenu();

  // Quitting: the quit action, the window's close button, selftest_done.
  void richiediUscita();
  void richiediChiusuraFinestra();
  void occupato(std::function<void(bool)> completion);
  bool confermaChiusura();

 private:
  void mostraAvviso(const std::string& messaggio, const std::string& dettaglio);
  void configuraVistaWeb();
  void salvaStatoFinestra();
  unsigned salvaStatoTimer_ = 0;
  bool uscitaInCorso_ = false;
  // Opened files being read, oldest batch first.
  std::deque<std::shared_ptr<LetturaFile>> letture_;
  void consegnaLetture();
  friend struct Segnali;
};

// The one delegate of the process.
extern std::unique_ptr<AppDelegate> delegate;

}  // namespace quibra
