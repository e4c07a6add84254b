// The launch: menus, the two launch alerts, the server, the web view and the
// window, then the first address; and what follows every finished page load.
#include "shell/delegato.h"

#include "app/lingua.h"
#include "selftest/autotest.h"
#include "shell/desktop_gtk.h"
#include "shell/menu.h"
#include "shell/testi.h"

namespace quibra {

AppDelegate::AppDelegate(const ValoriAvvio& valori, GtkApplication* app)
    : valori_(valori),
      uiLang_(valori.uiLang),
      app_(app),
      server_(valori.impostazioniServer()),
      tema_(valori.luoghi.prefsFile),
      desktop_(std::make_unique<DesktopGtk>(*this)),
      bridge_(std::make_unique<Bridge>(
          *desktop_,
          ImpostazioniBridge{valori.luoghi, valori.selftest, valori.siteBase, [this] { return uiLang_; }})),
      uscita_(app, {[this] { return finestra(); }, [this] { return web_; }, [this] { return uiLang_; }}) {
  collega();
}

AppDelegate::~AppDelegate() {
  if (salvaStatoTimer_) g_source_remove(salvaStatoTimer_);
  if (riprovaTimer_) g_source_remove(riprovaTimer_);
  g_clear_object(&rilascio_);
}

void AppDelegate::collega() {
  GtkApplication* app = app_;
  g_signal_connect(
      app, "startup",
      G_CALLBACK(+[](GApplication*, gpointer self) { static_cast<AppDelegate*>(self)->avvia(); }), this);
  // A second launch without files brings the running window forward.
  g_signal_connect(app, "activate", G_CALLBACK(+[](GApplication*, gpointer self) {
                     auto* d = static_cast<AppDelegate*>(self);
                     if (d->window_ && gtk_widget_get_visible(d->window_)) gtk_window_present(d->finestra());
                   }),
                   this);
  g_signal_connect(app, "open",
                   G_CALLBACK(+[](GApplication*, GFile** files, gint n, const gchar*, gpointer self) {
                     std::vector<std::string> uris;
                     for (gint i = 0; i < n; ++i) {
                       gchar* u = g_file_get_uri(files[i]);
                       uris.emplace_back(u);
                       g_free(u);
                     }
                     static_cast<AppDelegate*>(self)->apriFile(uris);
                   }),
                   this);
  // Logging out or shutting down asks the page first, as quitting does.
  g_object_set(app, "register-session", TRUE, nullptr);
  g_signal_connect(app, "query-end", G_CALLBACK(+[](GtkApplication*, gpointer self) {
                     static_cast<AppDelegate*>(self)->uscita_.fineSessione();
                   }),
                   this);
}

void AppDelegate::buildMenu() {
  GMenuModel* m = creaMenu(uiLang_);
  gtk_application_set_menubar(app_, m);
  g_object_unref(m);
}

void AppDelegate::aggiornaTema() { tema_.aspettoFinestra(window_, web_); }

void AppDelegate::mostraAvviso(const std::string& messaggio, const std::string& dettaglio) {
  GtkWidget* dlg = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s",
                                          messaggio.c_str());
  if (!dettaglio.empty())
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dlg), "%s", dettaglio.c_str());
  gtk_window_set_title(GTK_WINDOW(dlg), "quibra");
  gtk_dialog_run(GTK_DIALOG(dlg));
  gtk_widget_destroy(dlg);
}

void AppDelegate::avvia() {
  installaAzioniMenu(app_, *this);
  buildMenu();
  if (valori_.paginaRotta) {
    mostraAvviso(testo(Testo::ContenutoDanneggiato, uiLang_), testo(Testo::ScaricaDiNuovo, uiLang_));
    g_application_quit(G_APPLICATION(app_));
    return;
  }
  if (!server_.start(8757)) {
    nonParte();
    return;
  }
  configuraVistaWeb();

  const bool selftest = valori_.selftest.attivo;
  const bool nascosta = selftest && !valori_.selftest.mostra;
  creaFinestra();

  primoIndirizzo_ = "http://127.0.0.1:" + std::to_string(server_.port()) + "/?k=" + valori_.gettone;
  webkit_web_view_load_uri(web_, primoIndirizzo_.c_str());

  if (nascosta) {
    // Never on screen and not in the task bar, but realized so that the
    // visible-area snapshot has a surface at the window's size.
    gtk_window_set_skip_taskbar_hint(finestra(), TRUE);
    gtk_widget_realize(window_);
    gtk_widget_realize(GTK_WIDGET(web_));
  } else {
    gtk_window_present(finestra());
  }
  if (selftest) avviaTimerRiduci(finestra(), valori_.selftest.riduci);
}

void AppDelegate::nonParte() {
  // The window, if there is one, has nothing to show: only the alert stays.
  if (window_) gtk_widget_hide(window_);
  mostraAvviso(testo(Testo::NonParte, uiLang_), "");
  uscita_.termina();
}

void AppDelegate::paginaCaricata() {
  loaded_ = true;
  std::string lingua = linguaApp(valori_.luoghi.prefsFile);
  if (lingua != uiLang_) {
    uiLang_ = lingua;
    buildMenu();
  }
  deliverOpenFiles();
  if (valori_.selftest.attivo) eseguiScriptAutotest(web_, valori_.selftest, [this] { richiediUscita(); });
}

}  // namespace quibra
