#pragma once
// The application delegate: owns the window, the web view, the server and the
// bridge, and answers the application's and the web view's events. Its work
// is spread over one file per job: launch (delegato.cpp), the web view
// (vista_web.cpp), page messages (messaggi_pagina.cpp), navigation and loads
// (navigazione.cpp), the file chooser (scelta_file.cpp), the window
// (finestra.cpp), files opened from the system (file_aperti.cpp) and files
// dropped on the window (rilascio.cpp). Quitting is Uscita's, the theme Tema's.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "app/avvio.h"
#include "bridge/bridge.h"
#include "bridge/file_aperti.h"
#include "server/local_server.h"
#include "shell/tema.h"
#include "shell/uscita.h"

namespace quibra {

class DesktopGtk;

class AppDelegate {
 public:
  // The start-up values must outlive the delegate. Connects the
  // application's signals: startup (the launch), activate, open (files from
  // the desktop or a second launch) and query-end (the session).
  AppDelegate(const ValoriAvvio& valori, GtkApplication* app);
  ~AppDelegate();
  AppDelegate(const AppDelegate&) = delete;
  AppDelegate& operator=(const AppDelegate&) = delete;

  // The one quit path: the quit action, the window's close button,
  // selftest_done. Asks the page, and the user while it says a job runs.
  void richiediUscita() { uscita_.richiediUscita(); }
  // Applies the theme the preferences ask for.
  void aggiornaTema();

  GtkWindow* finestra() const { return window_ ? GTK_WINDOW(window_) : nullptr; }
  WebKitWebView* vista() const { return web_; }

 private:
  void collega();
  // Launch (GApplication "startup").
  void avvia();
  void buildMenu();
  void mostraAvviso(const std::string& messaggio, const std::string& dettaglio);
  // The start-failure alert, then the quit.
  void nonParte();
  void paginaCaricata();

  // The web view, its settings and signals.
  void configuraVistaWeb();
  static gboolean onScriptMessage(WebKitUserContentManager*, JSCValue* body, WebKitScriptMessageReply* reply,
                                  gpointer self);

  // Navigation and loads.
  static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType,
                                 gpointer self);
  static void onLoadChanged(WebKitWebView*, WebKitLoadEvent, gpointer self);
  static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError*, gpointer self);
  static gboolean onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self);
  // The first page load failed: load the first address again, or give up.
  void riprovaPrimoIndirizzo();

  // The page's file chooser.
  static gboolean onRunFileChooser(WebKitWebView*, WebKitFileChooserRequest*, gpointer self);

  // The window.
  void creaFinestra();
  void salvaStatoFinestra();
  static gboolean onDeleteEvent(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean onWindowChanged(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean onKeyPress(GtkWidget*, GdkEventKey*, gpointer self);
  static void onDestroy(GtkWidget*, gpointer self);

  // Files opened from the system, handed to the page once it has loaded.
  struct LetturaFile;
  void apriFile(const std::vector<std::string>& uris);
  void deliverOpenFiles();
  void consegnaLetture();
  void consegnaGruppo(LetturaFile& lettura);
  void consegnaPezzo(LetturaFile& lettura);
  void chiamaPagina(const std::string& corpo, GVariant* argomenti);
  void prossimaConsegna();
  // Tells the user which files were not opened for their size.
  void avvisaTroppoGrandi(const std::vector<std::string>& nomi);

  // Files dropped on the window from a file manager.
  void accettaRilasci();
  static gboolean onDragDrop(GtkWidget*, GdkDragContext*, gint x, gint y, guint tempo, gpointer self);
  static void onDragDataReceived(GtkWidget*, GdkDragContext*, gint x, gint y, GtkSelectionData*, guint info,
                                 guint tempo, gpointer self);

  const ValoriAvvio& valori_;
  // The interface language: start-up's choice, then the preferences' after
  // every page load.
  std::string uiLang_;
  GtkApplication* const app_;
  GtkWidget* window_ = nullptr;  // GtkApplicationWindow
  WebKitWebView* web_ = nullptr;
  LocalServer server_;
  Tema tema_;
  std::unique_ptr<DesktopGtk> desktop_;
  std::unique_ptr<Bridge> bridge_;

  std::vector<std::string> pendingOpen_;  // file URIs, in arrival order
  // Opened files being read, oldest batch first.
  std::deque<std::shared_ptr<LetturaFile>> letture_;
  // A call's worth of them is being read or is with the page.
  bool consegnaInCorso_ = false;
  bool loaded_ = false;
  // The drop whose list of files was asked for, until it arrives.
  GdkDragContext* rilascio_ = nullptr;
  // WebKit ends a failed load with "finished" too; that one is not a page.
  bool caricamentoFallito_ = false;
  std::string primoIndirizzo_;
  int tentativiCaricamento_ = 0;
  unsigned riprovaTimer_ = 0;

  unsigned salvaStatoTimer_ = 0;
  Uscita uscita_;
};

}  // namespace quibra
