#pragma once
// The application delegate: owns the window, the web view, the server and the
// bridge, and answers the application's and the web view's events.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/avvio.h"
#include "bridge/bridge.h"
#include "server/local_server.h"

namespace quibra {

class DesktopGtk;

class AppDelegate {
 public:
  // The start-up values must outlive the delegate.
  explicit AppDelegate(const ValoriAvvio& valori);
  ~AppDelegate();
  const ValoriAvvio& valori() const { return valori_; }

  const ValoriAvvio& valori_;
  // The interface language: start-up's choice, then the preferences' after
  // every page load.
  std::string uiLang;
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
  // The desktop session asks to end (log out, shut down).
  void fineSessione();
  // Whether the page runs a job; no answer within the limit counts as busy.
  void occupato(std::function<void(bool)> completion);
  bool confermaChiusura();
  static constexpr unsigned kAttesaOccupatoMs = 3000;

 private:
  void mostraAvviso(const std::string& messaggio, const std::string& dettaglio);
  void configuraVistaWeb();
  void salvaStatoFinestra();
  // The start-failure alert, then the quit.
  void nonParte();
  // The first page load failed: load the first address again, or give up.
  void riprovaPrimoIndirizzo();
  // Asks the page, and the user when it is busy; calls one of the two.
  void chiediChiusura(std::function<void()> nonOccupato, std::function<void()> chiudiLoStesso);
  void termina();
  // The logout inhibition lasts while the page says a job runs.
  void sorvegliaInibizione();
  void rilasciaInibizione();
  GtkWidget* avviso_ = nullptr;  // the busy alert while it is shown
  bool domandaInCorso_ = false;
  guint inibizione_ = 0;
  unsigned sorveglianzaTimer_ = 0;
  unsigned salvaStatoTimer_ = 0;
  std::string primoIndirizzo_;
  int tentativiCaricamento_ = 0;
  unsigned riprovaTimer_ = 0;
  friend struct Segnali;
};

// The one delegate of the process.
extern std::unique_ptr<AppDelegate> delegate;

}  // namespace quibra
