#include "shell/uscita.h"

#include <memory>

#include "shell/testi.h"

namespace quibra {

PassoUscita passoUscita(const StatoUscita& s) {
  if (s.confermata || !s.vista) return PassoUscita::Termina;
  // One question at a time.
  if (s.avvisoAperto) return PassoUscita::MostraAvviso;
  if (s.domandaInCorso) return PassoUscita::Attendi;
  return PassoUscita::ChiediPagina;
}

Uscita::Uscita(GtkApplication* app, Legami legami) : app_(app), legami_(std::move(legami)) {}

Uscita::~Uscita() {
  if (sorveglianzaTimer_) g_source_remove(sorveglianzaTimer_);
}

void Uscita::occupato(std::function<void(bool)> completion) {
  WebKitWebView* web = legami_.vista();
  if (!web || chiusuraConfermata_) {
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
      web, "window.__quibraOccupato === true", -1, nullptr, nullptr, nullptr,
      [](GObject* src, GAsyncResult* res, gpointer data) {
        std::unique_ptr<std::shared_ptr<Domanda>> d(static_cast<std::shared_ptr<Domanda>*>(data));
        JSCValue* v = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(src), res, nullptr);
        bool busy = v && jsc_value_is_boolean(v) && jsc_value_to_boolean(v);
        if (v) g_object_unref(v);
        (*d)->rispondi(busy);
      },
      new std::shared_ptr<Domanda>(domanda));
}

bool Uscita::confermaChiusura() {
  // Transient for the main window, so that a Wayland compositor, which lets no
  // client place its windows, shows it over the window.
  GtkWidget* dlg = gtk_message_dialog_new(
      legami_.finestra(), GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      GTK_MESSAGE_WARNING, GTK_BUTTONS_NONE, "%s", testo(Testo::LavoroInCorso, legami_.lingua()).c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dlg), "%s",
                                           testo(Testo::LavoroPerso, legami_.lingua()).c_str());
  gtk_window_set_title(GTK_WINDOW(dlg), "quibra");
  enum { kContinua = 1000, kChiudi = 1001 };
  gtk_dialog_add_button(GTK_DIALOG(dlg), testo(Testo::ContinuaLavoro, legami_.lingua()).c_str(), kContinua);
  gtk_dialog_add_button(GTK_DIALOG(dlg), testo(Testo::ChiudiLoStesso, legami_.lingua()).c_str(), kChiudi);
  gtk_dialog_set_default_response(GTK_DIALOG(dlg), kContinua);
  gtk_window_set_keep_above(GTK_WINDOW(dlg), TRUE);
  avviso_ = dlg;
  const int r = gtk_dialog_run(GTK_DIALOG(dlg));
  avviso_ = nullptr;
  gtk_widget_destroy(dlg);
  return r == kChiudi;
}

StatoUscita Uscita::stato() const {
  return {chiusuraConfermata_, legami_.vista() != nullptr, avviso_ != nullptr, domandaInCorso_};
}

void Uscita::chiediChiusura(PassoUscita passo, std::function<void()> nonOccupato,
                            std::function<void()> chiudiLoStesso) {
  // A request while the alert is up brings it forward; one while the page is
  // being asked waits for that answer, which the time limit guarantees.
  if (passo == PassoUscita::MostraAvviso) gtk_window_present(GTK_WINDOW(avviso_));
  if (passo != PassoUscita::ChiediPagina) return;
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

void Uscita::termina() {
  chiusuraConfermata_ = true;
  if (GtkWindow* w = legami_.finestra()) gtk_widget_destroy(GTK_WIDGET(w));
  g_application_quit(G_APPLICATION(app_));
}

void Uscita::richiediUscita() {
  const PassoUscita passo = passoUscita(stato());
  if (passo == PassoUscita::Termina) {
    termina();
    return;
  }
  chiediChiusura(
      passo, [this] { termina(); }, [this] { termina(); });
}

void Uscita::fineSessione() {
  const PassoUscita passo = passoUscita(stato());
  if (passo == PassoUscita::Termina) return;  // the app ends with the session
  // Held at once, before the page is asked: the session must not end while
  // the question is open. It stays while the page says a job runs.
  if (!inibizione_) {
    inibizione_ = gtk_application_inhibit(app_, legami_.finestra(), GTK_APPLICATION_INHIBIT_LOGOUT,
                                          testo(Testo::LavoroInCorso, legami_.lingua()).c_str());
    sorvegliaInibizione();
  }
  // Not busy: the session may go on; the app ends with it, not before, in
  // case the logout is cancelled.
  chiediChiusura(
      passo, [this] { rilasciaInibizione(); }, [this] { termina(); });
}

void Uscita::sorvegliaInibizione() {
  if (!inibizione_ || sorveglianzaTimer_) return;
  sorveglianzaTimer_ = g_timeout_add(
      1000,
      [](gpointer p) -> gboolean {
        auto* d = static_cast<Uscita*>(p);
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

void Uscita::rilasciaInibizione() {
  if (sorveglianzaTimer_) g_source_remove(sorveglianzaTimer_);
  sorveglianzaTimer_ = 0;
  if (inibizione_ && app_) gtk_application_uninhibit(app_, inibizione_);
  inibizione_ = 0;
}

}  // namespace quibra
