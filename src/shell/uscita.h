#pragma once
// Quitting and the end of the desktop session: the one path for the quit
// action, the window's close button and selftest_done. The page is asked
// first; while it says a job runs, the user decides, and the logout waits.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace quibra {

// Where a quit stands when one is asked for, and what the request does then.
struct StatoUscita {
  bool confermata = false;      // the quit is decided
  bool vista = false;           // there is a page to ask
  bool avvisoAperto = false;    // the busy alert is shown
  bool domandaInCorso = false;  // the page is being asked
};
enum class PassoUscita {
  Termina,       // nothing to ask: quit now (a session's end lets it go on)
  MostraAvviso,  // bring the alert that is up forward
  Attendi,       // the answer under way decides; its time limit bounds it
  ChiediPagina,  // ask the page, and the user when it is busy
};
[[nodiscard]] PassoUscita passoUscita(const StatoUscita& s);

class Uscita {
 public:
  // What it acts on, read when needed: the window and the web view come and
  // go, and the language follows the preferences.
  struct Legami {
    std::function<GtkWindow*()> finestra;
    std::function<WebKitWebView*()> vista;
    std::function<std::string()> lingua;
  };
  Uscita(GtkApplication* app, Legami legami);
  ~Uscita();
  Uscita(const Uscita&) = delete;
  Uscita& operator=(const Uscita&) = delete;

  // Asks the page, and the user while it says a job runs, then quits.
  void richiediUscita();
  // The session is ending (GtkApplication "query-end").
  void fineSessione();
  // Quits at once: the window goes and the application ends.
  void termina();
  // The quit is decided: the window's close button closes it.
  [[nodiscard]] bool chiusuraConfermata() const { return chiusuraConfermata_; }

 private:
  // Whether the page runs a job; no answer within the limit counts as busy.
  void occupato(std::function<void(bool)> completion);
  bool confermaChiusura();
  [[nodiscard]] StatoUscita stato() const;
  // Takes a step other than Termina: asks the page, and the user when it is
  // busy, and calls one of the two.
  void chiediChiusura(PassoUscita passo, std::function<void()> nonOccupato,
                      std::function<void()> chiudiLoStesso);
  // The logout inhibition lasts while the page says a job runs.
  void sorvegliaInibizione();
  void rilasciaInibizione();
  static constexpr unsigned kAttesaOccupatoMs = 3000;

  GtkApplication* const app_;
  const Legami legami_;
  bool chiusuraConfermata_ = false;
  GtkWidget* avviso_ = nullptr;  // the busy alert while it is shown
  bool domandaInCorso_ = false;
  guint inibizione_ = 0;
  unsigned sorveglianzaTimer_ = 0;
};

}  // namespace quibra
