// The window: its size, theme and remembered place, the editing keys it hands
// to the page first, and its close button.
#include <gdk/gdkkeysyms.h>

#include "shell/delegato.h"
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

#include "shell/stato_finestra.h"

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

void AppDelegate::creaFinestra() {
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
  if (!valori_.selftest.attivo) {
    // A size and place remembered from an earlier run replace the centred default.
    if (auto s = leggiStatoFinestra(fileStatoFinestra())) {
      gtk_window_set_default_size(w, s->larghezza, s->altezza);
      if (s->posizione && posizioneGlobale()) gtk_window_move(w, s->x, s->y);
      if (s->massimizzata) gtk_window_maximize(w);
    }
    g_signal_connect(window_, "configure-event", G_CALLBACK(onWindowChanged), this);
    g_signal_connect(window_, "window-state-event", G_CALLBACK(onWindowChanged), this);
  }
  g_signal_connect(window_, "delete-event", G_CALLBACK(onDeleteEvent), this);
  g_signal_connect(window_, "key-press-event", G_CALLBACK(onKeyPress), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(onDestroy), this);

  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(web_));
  aggiornaTema();
  gtk_widget_show(GTK_WIDGET(web_));
}

void AppDelegate::salvaStatoFinestra() {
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

gboolean AppDelegate::onDeleteEvent(GtkWidget*, GdkEvent*, gpointer self) {
  auto* d = static_cast<AppDelegate*>(self);
  if (d->uscita_.chiusuraConfermata()) return FALSE;
  d->richiediUscita();
  return TRUE;
}

gboolean AppDelegate::onWindowChanged(GtkWidget*, GdkEvent*, gpointer self) {
  auto* d = static_cast<AppDelegate*>(self);
  // Saved shortly after the last change, not on every pixel of a drag.
  if (d->salvaStatoTimer_) g_source_remove(d->salvaStatoTimer_);
  d->salvaStatoTimer_ = g_timeout_add(
      400,
      [](gpointer p) -> gboolean {
        auto* d = static_cast<AppDelegate*>(p);
        d->salvaStatoTimer_ = 0;
        d->salvaStatoFinestra();
        return G_SOURCE_REMOVE;
      },
      d);
  return FALSE;
}

// The editing shortcuts go to the page first, as a key equivalent reaches the
// web content before the menu: the page may use Control-Z or Control-A for its
// own undo or selection, and WebKit applies the editing command itself in
// text fields. The menu items still run the commands.
gboolean AppDelegate::onKeyPress(GtkWidget* w, GdkEventKey* ev, gpointer self) {
  auto* d = static_cast<AppDelegate*>(self);
  if (!d->web_ || gtk_window_get_focus(GTK_WINDOW(w)) != GTK_WIDGET(d->web_)) return FALSE;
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
  return gtk_widget_event(GTK_WIDGET(d->web_), reinterpret_cast<GdkEvent*>(ev));
}

void AppDelegate::onDestroy(GtkWidget*, gpointer self) {
  auto* d = static_cast<AppDelegate*>(self);
  d->window_ = nullptr;
  d->web_ = nullptr;
}

}  // namespace quibra
