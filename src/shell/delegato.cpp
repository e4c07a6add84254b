#include "shell/delegato.h"

#include "app/lingua.h"
#include "selftest/autotest.h"
#include "shell/menu.h"
#include "shell/testi.h"

namespace quibra {

AppDelegate::AppDelegate(const ValoriAvvio& valori, GtkApplication* app)
    : valori_(valori),
      app_(app),
      uiLang_(valori.uiLang),
      server_(valori.impostazioniServer()),
      tema_(valori.luoghi.prefsFile),
      desktop_(finestra_),
      bridge_(desktop_, ImpostazioniBridge{valori.luoghi, valori.siteBase, [this] { return uiLang_; }}),
      vista_(valori, bridge_,
             {[this] { return finestra_.finestra(); }, [this] { return uiLang_; },
              [this] { paginaCaricata(); }, [this] { nonParte(); }}),
      // The close button takes the one quit path; the window closes once
      // the quit is decided.
      finestra_(app, tema_, vista_, !valori.selftest.attivo,
                [this] {
                  if (uscita_.chiusuraConfermata()) return true;
                  uscita_.richiediUscita();
                  return false;
                }),
      uscita_(app, {[this] { return finestra_.finestra(); }, [this] { return vista_.vista(); },
                    [this] { return uiLang_; }}) {
  // The self-test's commands act only in self-test mode; outside it the
  // bridge answers them with ones that do nothing.
  if (valori.selftest.attivo) {
    desktopSelftest_.emplace(DesktopSelftestGtk::Legami{[this] { return finestra_.finestra(); },
                                                        [this] { return vista_.vista(); },
                                                        [this] { uscita_.richiediUscita(); }});
    comandiSelftest_.emplace(*desktopSelftest_, valori.selftest.risultato);
    bridge_.aggiungiComandi(*comandiSelftest_);
  }
  g_signal_connect(
      app, "startup",
      G_CALLBACK(+[](GApplication*, gpointer self) { static_cast<AppDelegate*>(self)->avvia(); }), this);
  // A second launch without files brings the running window forward.
  g_signal_connect(app, "activate", G_CALLBACK(+[](GApplication*, gpointer self) {
                     GtkWindow* w = static_cast<AppDelegate*>(self)->finestra_.finestra();
                     if (w && gtk_widget_get_visible(GTK_WIDGET(w))) gtk_window_present(w);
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
                     static_cast<AppDelegate*>(self)->vista_.apriFile(uris);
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
  installaAzioniMenu(app_, finestra_, vista_, uscita_);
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
  vista_.crea(server_.port());
  finestra_.crea();
  vista_.carica("http://127.0.0.1:" + std::to_string(server_.port()) + "/?k=" + valori_.gettone);

  const bool selftest = valori_.selftest.attivo;
  GtkWindow* w = finestra_.finestra();
  if (selftest && !valori_.selftest.mostra) {
    // Never on screen and not in the task bar, but realized so that the
    // visible-area snapshot has a surface at the window's size.
    gtk_window_set_skip_taskbar_hint(w, TRUE);
    gtk_widget_realize(GTK_WIDGET(w));
    gtk_widget_realize(GTK_WIDGET(vista_.vista()));
  } else {
    gtk_window_present(w);
  }
  if (selftest) avviaTimerRiduci(w, valori_.selftest.riduci);
}

void AppDelegate::nonParte() {
  // The window, if there is one, has nothing to show: only the alert stays.
  if (GtkWindow* w = finestra_.finestra()) gtk_widget_hide(GTK_WIDGET(w));
  mostraAvviso(testo(Testo::NonParte, uiLang_), "");
  uscita_.termina();
}

void AppDelegate::paginaCaricata() {
  std::string lingua = linguaApp(valori_.luoghi.prefsFile);
  if (lingua != uiLang_) {
    uiLang_ = lingua;
    buildMenu();
  }
  vista_.deliverOpenFiles();
  if (valori_.selftest.attivo)
    eseguiScriptAutotest(vista_.vista(), valori_.selftest, [this] { uscita_.richiediUscita(); });
}

}  // namespace quibra
