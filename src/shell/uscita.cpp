// Quitting: the one path for the quit action, the window's close button and
// selftest_done, and the end of the desktop session. The page is asked first;
// while it says a job runs, the user decides.
#include <memory>

#include "app/lingua.h"
#include "shell/delegato.h"

namespace quibra {

void AppDelegate::occupato(std::function<void(bool)> completion) {
  if (!web_ || chiusuraConfermata_) {
    completion(false);
    return;
  }
  // Whichever comes first, the page's answer or the time limit, decides; a
  // page that does not answer (hung in a long script) counts as busy, so the
  // alert still lets the user close the window.
  struct Domanda {
    std::function<void(bool)> completion;
    guint timer = 0;
    bool risposta = false;
    void rispondi(bool busy) {
      if (risposta) return;
      risposta = true;
      if (timer) g_source_remove(timer);
      timer = 0;
      completion(busy);
    }
  };
  auto domanda = std::make_shared<Domanda>();
  domanda->completion = std::move(completion);
  domanda->timer = g_timeout_add_full(
      G_PRIORITY_DEFAULT, kAttesaOccupatoMs,
      [](gpointer p) -> gboolean {
        auto d = *static_cast<std::shared_ptr<Domanda>*>(p);
        d->timer = 0;
        d->rispondi(true);
        return G_SOURCE_REMOVE;
      },
      new std::shared_ptr<Domanda>(domanda),
      [](gpointer p) { delete static_cast<std::shared_ptr<Domanda>*>(p); });
  webkit_web_view_evaluate_javascript(
      web_, "window.__quibraOccupato === true", -1, nullptr, nullptr, nullptr,
      [](GObject* src, GAsyncResult* res, gpointer data) {
        std::unique_ptr<std::shared_ptr<Domanda>> d(static_cast<std::shared_ptr<Domanda>*>(data));
        JSCValue* v = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(src), res, nullptr);
        bool busy = v && jsc_value_is_boolean(v) && jsc_value_to_boolean(v);
        if (v) g_object_unref(v);
        (*d)->rispondi(busy);
      },
      new std::shared_ptr<Domanda>(domanda));
}

bool AppDelegate::confermaChiusura() {
  // Transient for the main window, so that a Wayland compositor, which lets no
  // client place its windows, shows it over the window.
  GtkWidget* dlg = gtk_message_dialog_new(window_ ? GTK_WINDOW(window_) : nullptr,
                                          GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                          GTK_MESSAGE_WARNING, GTK_BUTTONS_NONE, "%s",
                                          L(uiLang_, "Un lavoro è in corso", "A job is in progress",
                                            "Eine Aufgabe läuft gerade", "Un travail est en cours")
                                              .c_str());
  gtk_message_dialog_format_secondary_text(
      GTK_MESSAGE_DIALOG(dlg), "%s",
      L(uiLang_, "Se chiudi quibra adesso, il lavoro si interrompe e il risultato va perso.",
        "If you close quibra now, the job stops and the result is lost.",
        "Wenn Sie quibra jetzt schliessen, wird die Aufgabe abgebrochen und das Ergebnis geht verloren.",
        "Si vous fermez quibra maintenant, le travail s’arrête et le résultat est perdu.")
          .c_str());
  gtk_window_set_title(GTK_WINDOW(dlg), "quibra");
  enum { kContinua = 1000, kChiudi = 1001 };
  gtk_dialog_add_button(
      GTK_DIALOG(dlg),
      L(uiLang_, "Continua il lavoro", "Keep working", "Weiterarbeiten", "Continuer le travail").c_str(),
      kContinua);
  gtk_dialog_add_button(
      GTK_DIALOG(dlg),
      L(uiLang_, "Chiudi lo stesso", "Close anyway", "Trotzdem schliessen", "Fermer quand même").c_str(),
      kChiudi);
  gtk_dialog_set_default_response(GTK_DIALOG(dlg), kContinua);
  gtk_window_set_keep_above(GTK_WINDOW(dlg), TRUE);
  avviso_ = dlg;
  const int r = gtk_dialog_run(GTK_DIALOG(dlg));
  avviso_ = nullptr;
  gtk_widget_destroy(dlg);
  return r == kChiudi;
}

void AppDelegate::chiediChiusura(std::function<void()> nonOccupato, std::function<void()> chiudiLoStesso) {
  // One question at a time. A request while the alert is up brings it
  // forward; one while the page is being asked waits for that answer, which
  // the time limit guarantees.
  if (avviso_) {
    gtk_window_present(GTK_WINDOW(avviso_));
    return;
  }
  if (domandaInCorso_) return;
  domandaInCorso_ = true;
  occupato(
      [this, nonOccupato = std::move(nonOccupato), chiudiLoStesso = std::move(chiudiLoStesso)](bool busy) {
        if (!busy) {
          domandaInCorso_ = false;
          nonOccupato();
          return;
        }
        const bool chiudi = confermaChiusura();
        domandaInCorso_ = false;
        if (chiudi) chiudiLoStesso();
      });
}

void AppDelegate::termina() {
  chiusuraConfermata_ = true;
  if (window_) gtk_widget_destroy(window_);
  g_application_quit(G_APPLICATION(app_));
}

void AppDelegate::richiediUscita() {
  if (chiusuraConfermata_ || !web_) {
    termina();
    return;
  }
  chiediChiusura([this] { termina(); }, [this] { termina(); });
}

void AppDelegate::fineSessione() {
  if (chiusuraConfermata_ || !web_) return;
  // Held at once, before the page is asked: the session must not end while
  // the question is open. It stays while the page says a job runs.
  if (!inibizione_) {
    inibizione_ =
        gtk_application_inhibit(app_, window_ ? GTK_WINDOW(window_) : nullptr, GTK_APPLICATION_INHIBIT_LOGOUT,
                                L(uiLang_, "Un lavoro è in corso", "A job is in progress",
                                  "Eine Aufgabe läuft gerade", "Un travail est en cours")
                                    .c_str());
    sorvegliaInibizione();
  }
  // Not busy: the session may go on; the app ends with it, not before, in
  // case the logout is cancelled.
  chiediChiusura([this] { rilasciaInibizione(); }, [this] { termina(); });
}

void AppDelegate::sorvegliaInibizione() {
  if (!inibizione_ || sorveglianzaTimer_) return;
  sorveglianzaTimer_ = g_timeout_add(
      1000,
      [](gpointer p) -> gboolean {
        auto* d = static_cast<AppDelegate*>(p);
        d->sorveglianzaTimer_ = 0;
        d->occupato([d](bool busy) {
          if (busy)
            d->sorvegliaInibizione();
          else
            d->rilasciaInibizione();
        });
        return G_SOURCE_REMOVE;
      },
      this);
}

void AppDelegate::rilasciaInibizione() {
  if (sorveglianzaTimer_) g_source_remove(sorveglianzaTimer_);
  sorveglianzaTimer_ = 0;
  if (inibizione_ && app_) gtk_application_uninhibit(app_, inibizione_);
  inibizione_ = 0;
}

}  // namespace quibra
