#pragma once
// The window: its size, theme and remembered place, the editing keys it hands
// to the page first, and its close button.
#include <gtk/gtk.h>

#include <functional>

namespace quibra {

class Tema;
class VistaWeb;

class Finestra {
 public:
  // ricordaStato: the size and place are restored and saved (not in a
  // self-test). chiusura: asked by the close button; true lets it close.
  Finestra(GtkApplication* app, Tema& tema, VistaWeb& vista, bool ricordaStato,
           std::function<bool()> chiusura);
  ~Finestra();
  Finestra(const Finestra&) = delete;
  Finestra& operator=(const Finestra&) = delete;

  // Builds the window around the web view; once, at launch.
  void crea();
  // The window; null before the launch and once it is gone.
  [[nodiscard]] GtkWindow* finestra() const { return window_ ? GTK_WINDOW(window_) : nullptr; }
  // Applies the theme the preferences ask for.
  void aggiornaTema();

 private:
  void salvaStatoFinestra();
  // Saved shortly after the last change, not on every pixel of a drag.
  void salvaPresto();
  static gboolean onDeleteEvent(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean onConfigureEvent(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean onWindowStateEvent(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean onKeyPressEvent(GtkWidget*, GdkEventKey*, gpointer self);
  static void onDestroy(GtkWidget*, gpointer self);

  GtkApplication* const app_;
  Tema& tema_;
  VistaWeb& vista_;
  const bool ricordaStato_;
  const std::function<bool()> chiusura_;
  GtkWidget* window_ = nullptr;  // GtkApplicationWindow
  unsigned salvaStatoTimer_ = 0;
};

}  // namespace quibra
