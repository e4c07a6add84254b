#include "shell/finestra.h"

#include <gdk/gdkkeysyms.h>
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

#include "shell/stato_finestra.h"
#include "shell/tema.h"
#include "shell/vista_web.h"

namespace quibra {

namespace {
// Wayland tells a client nothing of where its window is and lets it place
// none, so a position is neither restored nor saved there.
bool posizioneGlobale() {
#ifdef GDK_WINDOWING_WAYLAND
  if (GDK_IS_WAYLAND_DISPLAY(gdk_display_get_default())) return false;
#endif
  return true;
}
}  // namespace

Finestra::Finestra(GtkApplication* app, Tema& tema, VistaWeb& vista, bool ricordaStato,
                   std::function<bool()> chiusura)
    : app_(app), tema_(tema), vista_(vista), ricordaStato_(ricordaStato), chiusura_(std::move(chiusura)) {}

Finestra::~Finestra() {
  if (salvaStatoTimer_) g_source_remove(salvaStatoTimer_);
}

void Finestra::aggiornaTema() { tema_.aspettoFinestra(window_, vista_.vista()); }

void Finestra::crea() {
  window_ = gtk_application_window_new(app_);
  GtkWindow* w = finestra();
  gtk_window_set_title(w, "quibra");
  gtk_window_set_icon_name(w, "quibra");
  gtk_window_set_default_size(w, 1240, 840);
  GdkGeometry g{};
  g.min_width = 760;
  g.min_height = 560;
  gtk_window_set_geometry_hints(w, nullptr, &g, GDK_HINT_MIN_SIZE);
  aggiornaTema();
  gtk_window_set_position(w, GTK_WIN_POS_CENTER);
  if (ricordaStato_) {
    // A size and place remembered from an earlier run replace the centred default.
    if (auto s = leggiStatoFinestra(fileStatoFinestra())) {
      gtk_window_set_default_size(w, s->larghezza, s->altezza);
      if (s->posizione && posizioneGlobale()) gtk_window_move(w, s->x, s->y);
      if (s->massimizzata) gtk_window_maximize(w);
    }
    g_signal_connect(window_, "configure-event", G_CALLBACK(onConfigureEvent), this);
    g_signal_connect(window_, "window-state-event", G_CALLBACK(onWindowStateEvent), this);
  }
  g_signal_connect(window_, "delete-event", G_CALLBACK(onDeleteEvent), this);
  g_signal_connect(window_, "key-press-event", G_CALLBACK(onKeyPressEvent), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(onDestroy), this);

  GtkWidget* web = GTK_WIDGET(vista_.vista());
  gtk_container_add(GTK_CONTAINER(window_), web);
  aggiornaTema();
  gtk_widget_show(web);
}

void Finestra::salvaStatoFinestra() {
  if (!window_) return;
  StatoFinestra s;
  GdkWindow* gw = gtk_widget_get_window(window_);
  s.massimizzata = gw && (gdk_window_get_state(gw) & GDK_WINDOW_STATE_MAXIMIZED);
  const auto prima = leggiStatoFinestra(fileStatoFinestra());
  if (!s.massimizzata) {
    gtk_window_get_size(finestra(), &s.larghezza, &s.altezza);
    if (posizioneGlobale()) {
      gtk_window_get_position(finestra(), &s.x, &s.y);
      s.posizione = true;
    } else if (prima) {
      // The place saved by an X11 session stays for the next one.
      s.x = prima->x, s.y = prima->y, s.posizione = prima->posizione;
    }
  } else if (prima) {
    // Keep the size to come back to when it is unmaximised.
    s.larghezza = prima->larghezza, s.altezza = prima->altezza, s.x = prima->x, s.y = prima->y;
    s.posizione = prima->posizione;
  }
  scriviStatoFinestra(fileStatoFinestra(), s);
}

void Finestra::salvaPresto() {
  if (salvaStatoTimer_) g_source_remove(salvaStatoTimer_);
  salvaStatoTimer_ = g_timeout_add(
      400,
      [](gpointer p) -> gboolean {
        auto* f = static_cast<Finestra*>(p);
        f->salvaStatoTimer_ = 0;
        f->salvaStatoFinestra();
        return G_SOURCE_REMOVE;
      },
      this);
}

gboolean Finestra::onDeleteEvent(GtkWidget*, GdkEvent*, gpointer self) {
  return static_cast<Finestra*>(self)->chiusura_() ? FALSE : TRUE;
}

gboolean Finestra::onConfigureEvent(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<Finestra*>(self)->salvaPresto();
  return FALSE;
}

gboolean Finestra::onWindowStateEvent(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<Finestra*>(self)->salvaPresto();
  return FALSE;
}

// The editing shortcuts go to the page first, as a key equivalent reaches the
// web content before the menu: the page may use Control-Z or Control-A for its
// own undo or selection, and WebKit applies the editing command itself in
// text fields. The menu items still run the commands.
gboolean Finestra::onKeyPressEvent(GtkWidget* w, GdkEventKey* ev, gpointer self) {
  WebKitWebView* web = static_cast<Finestra*>(self)->vista_.vista();
  if (!web || gtk_window_get_focus(GTK_WINDOW(w)) != GTK_WIDGET(web)) return FALSE;
  const guint mods = ev->state & gtk_accelerator_get_default_mod_mask();
  if ((mods & ~GDK_SHIFT_MASK) != GDK_CONTROL_MASK) return FALSE;
  switch (gdk_keyval_to_lower(ev->keyval)) {
    case GDK_KEY_z:
      break;
    case GDK_KEY_x:
    case GDK_KEY_c:
    case GDK_KEY_v:
    case GDK_KEY_a:
      if (mods & GDK_SHIFT_MASK) return FALSE;
      break;
    default:
      return FALSE;
  }
  return gtk_widget_event(GTK_WIDGET(web), reinterpret_cast<GdkEvent*>(ev));
}

void Finestra::onDestroy(GtkWidget*, gpointer self) { static_cast<Finestra*>(self)->window_ = nullptr; }

}  // namespace quibra
