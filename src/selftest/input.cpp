/*
 * Replays a list of synthetic input events into a GTK window and its WebKit web view.
 * riproduciInput takes references on both widgets into a shared Riproduzione and shows and raises
 * the window. pronto then checks every 50 ms until the window is active or its counter passes 40,
 * and invia sends one event every 30 ms and calls done after the last. Mouse events go straight to
 * the web view and key events through GTK's main dispatch; Cmd with a, c, v or x becomes a WebKit
 * editing command, and text with no single key is inserted as text. Each pending timeout holds a
 * shared_ptr, so the widgets stay referenced until the last step.
 */
#include "selftest/input.h"

#include <gdk/gdkkeysyms.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "base/unicode.h"

namespace quibra {

// Maps the numeric key codes of InputEvent to GDK keyvals; any code not listed gives 0, and evento
// then falls back to the event's chars.
guint keyvalDaCodice(std::uint16_t code) {
  switch (code) {
    case 36:
      return GDK_KEY_Return;
    case 48:
      return GDK_KEY_Tab;
    case 49:
      return GDK_KEY_space;
    case 51:
      return GDK_KEY_BackSpace;
    case 53:
      return GDK_KEY_Escape;
    case 76:
      return GDK_KEY_KP_Enter;
    case 115:
      return GDK_KEY_Home;
    case 116:
      return GDK_KEY_Page_Up;
    case 117:
      return GDK_KEY_Delete;
    case 119:
      return GDK_KEY_End;
    case 121:
      return GDK_KEY_Page_Down;
    case 123:
      return GDK_KEY_Left;
    case 124:
      return GDK_KEY_Right;
    case 125:
      return GDK_KEY_Down;
    case 126:
      return GDK_KEY_Up;
    default:
      return 0;
  }
}

namespace {

// State of one replay, shared by its chained timeouts. It holds a reference on each widget, so
// both pointers stay valid until the last step ends.
struct Riproduzione {
  Riproduzione(GtkWindow* w, WebKitWebView* v, std::vector<InputEvent> ev, std::function<void()> d)
      : window(GTK_WINDOW(g_object_ref(w))),
        web(WEBKIT_WEB_VIEW(g_object_ref(v))),
        events(std::move(ev)),
        done(std::move(d)),
        tempo(static_cast<guint32>(g_get_monotonic_time() / 1000)) {}
  Riproduzione(const Riproduzione&) = delete;
  Riproduzione& operator=(const Riproduzione&) = delete;
  GtkWindow* window;
  WebKitWebView* web;
  std::vector<InputEvent> events;
  std::function<void()> done;
  guint32 tempo;  // one timestamp for every event of the command

  // Releases the references taken in the constructor.
  ~Riproduzione() {
    g_object_unref(window);
    g_object_unref(web);
  }
};

// NFC of one cluster; a single code point if it composes to one.
std::optional<gunichar> unCarattere(const std::string& s) {
  // For example, e followed by a combining acute composes to é and yields one code point; a
  // cluster that stays two code points gives nothing.
  auto c = nfc(s);
  if (!c || c->empty() || g_utf8_strlen(c->c_str(), static_cast<gssize>(c->size())) != 1) return std::nullopt;
  return g_utf8_get_char(c->c_str());
}

// The seat's keyboard or pointer, asked for only where the seat has one: a
// Wayland compositor may offer no seat at all, or one without a keyboard.
GdkDevice* dispositivo(bool tastiera) {
  GdkDisplay* display = gdk_display_get_default();
  GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
  if (!seat) return nullptr;
  const GdkSeatCapabilities serve = tastiera ? GDK_SEAT_CAPABILITY_KEYBOARD : GDK_SEAT_CAPABILITY_POINTER;
  // The capability is checked before asking for the device.
  if (!(gdk_seat_get_capabilities(seat) & serve)) return nullptr;
  return tastiera ? gdk_seat_get_keyboard(seat) : gdk_seat_get_pointer(seat);
}

// On Wayland the clipboard belongs to a seat; without one GTK cannot take it.
bool appuntiDisponibili() {
  GdkDisplay* display = gdk_display_get_default();
  return display && gdk_display_get_default_seat(display);
}

}  // namespace

// Non-finite values become 0, and others are clamped to ±1e6 before truncation so the int
// conversion stays in range: 12.7 gives 12, and 3e9 gives 1000000.
int pixelDa(double coordinata) {
  if (!std::isfinite(coordinata)) return 0;
  return static_cast<int>(std::clamp(coordinata, -1.0e6, 1.0e6));
}

namespace {

void evento(Riproduzione& r, const InputEvent& e) {
  GtkWidget* web = GTK_WIDGET(r.web);
  switch (e.type) {
    case InputEvent::Type::MouseDown:
    case InputEvent::Type::MouseUp:
    case InputEvent::Type::MouseDrag: {
      GdkWindow* gw = gtk_widget_get_window(web);
      // GDK makes no event without a device: one that no seat carries is left out.
      GdkDevice* device = dispositivo(false);
      if (!gw || !device) return;
      double x = e.x, y = e.y;
      // A widget without its own GdkWindow draws in its parent's, so its allocation offset turns
      // view coordinates into window coordinates.
      if (!gtk_widget_get_has_window(web)) {
        GtkAllocation a;
        gtk_widget_get_allocation(web, &a);
        x += a.x, y += a.y;
      }
      // Focus is taken on a press so that later key events reach the web view.
      if (e.type == InputEvent::Type::MouseDown && !gtk_widget_has_focus(web)) gtk_widget_grab_focus(web);
      GdkEvent* ev = gdk_event_new(e.type == InputEvent::Type::MouseDown ? GDK_BUTTON_PRESS
                                   : e.type == InputEvent::Type::MouseUp ? GDK_BUTTON_RELEASE
                                                                         : GDK_MOTION_NOTIFY);
      // The event holds its own reference on the window, which gdk_event_free releases.
      ev->any.window = GDK_WINDOW(g_object_ref(gw));
      ev->any.send_event = FALSE;
      int rx = 0, ry = 0;
      // Root coordinates come from whole pixels, while the event's x and y keep their fractional
      // values.
      gdk_window_get_root_coords(gw, pixelDa(x), pixelDa(y), &rx, &ry);
      if (e.type == InputEvent::Type::MouseDrag) {
        ev->motion.time = r.tempo;
        ev->motion.x = x, ev->motion.y = y;
        ev->motion.x_root = rx, ev->motion.y_root = ry;
        ev->motion.state = GDK_BUTTON1_MASK;
      } else {
        ev->button.time = r.tempo;
        ev->button.x = x, ev->button.y = y;
        ev->button.x_root = rx, ev->button.y_root = ry;
        ev->button.button = 1;
        // A press reports no button held yet, while a release reports button 1 as held before it.
        ev->button.state = e.type == InputEvent::Type::MouseUp ? GDK_BUTTON1_MASK : 0;
      }
      gdk_event_set_device(ev, device);
      // Straight to the web view, as a press on it would arrive.
      gtk_widget_event(web, ev);
      gdk_event_free(ev);
      return;
    }
    case InputEvent::Type::KeyDown:
    case InputEvent::Type::KeyUp: {
      const bool giu = e.type == InputEvent::Type::KeyDown;
      // With cmd, a, c, v and x become editing commands; any other key goes on as an event with
      // Control held.
      if (giu && e.cmd) {
        const char* comando = e.chars == "a"   ? WEBKIT_EDITING_COMMAND_SELECT_ALL
                              : e.chars == "c" ? WEBKIT_EDITING_COMMAND_COPY
                              : e.chars == "v" ? WEBKIT_EDITING_COMMAND_PASTE
                              : e.chars == "x" ? WEBKIT_EDITING_COMMAND_CUT
                                               : nullptr;
        if (comando) {
          // Copy, paste and cut need a seat for the clipboard and are dropped without one;
          // select-all runs in any case.
          if (e.chars == "a" || appuntiDisponibili()) webkit_web_view_execute_editing_command(r.web, comando);
          return;
        }
      }
      // The key code takes precedence; chars are used only when the code maps to nothing.
      guint keyval = keyvalDaCodice(e.keycode);
      gunichar ch = 0;
      if (!keyval && !e.chars.empty()) {
        auto c = unCarattere(e.chars);
        if (!c) {
          // No single key carries this cluster: insert it as text at the caret.
          if (giu)
            webkit_web_view_execute_editing_command_with_argument(r.web, "InsertText", e.chars.c_str());
          return;
        }
        ch = *c;
        keyval = gdk_unicode_to_keyval(ch);
      }
      // Nothing is sent when neither the code nor the chars gave a key.
      if (!keyval) return;
      // Key events target the toplevel window's GdkWindow, not the web view's.
      GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(r.window));
      GdkDevice* device = dispositivo(true);
      if (!gw || !device) return;
      GdkEvent* ev = gdk_event_new(giu ? GDK_KEY_PRESS : GDK_KEY_RELEASE);
      ev->key.window = GDK_WINDOW(g_object_ref(gw));
      ev->key.send_event = FALSE;
      ev->key.time = r.tempo;
      ev->key.state = e.cmd ? GDK_CONTROL_MASK : 0;
      ev->key.keyval = keyval;
      GdkKeymapKey* keys = nullptr;
      gint n = 0;
      // The first keymap entry supplies the hardware keycode and group; with no entry, both stay
      // as gdk_event_new left them.
      if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()), keyval,
                                            &keys, &n) &&
          n > 0) {
        ev->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
        ev->key.group = static_cast<guint8>(keys[0].group);
      }
      // g_free accepts null, so this also holds when no entries were found.
      g_free(keys);
      gchar buf[8] = {0};
      // With Control held, the event's text stays empty.
      if (gunichar u = gdk_keyval_to_unicode(keyval); u && !e.cmd) g_unichar_to_utf8(u, buf);
      // The string is duplicated because gdk_event_free frees it.
      ev->key.string = g_strdup(buf);
      ev->key.length = static_cast<gint>(std::strlen(buf));
      gdk_event_set_device(ev, device);
      // Through the main event dispatch, so menu accelerators see it too.
      gtk_main_do_event(ev);
      gdk_event_free(ev);
      return;
    }
  }
}

// Sends event i now and schedules i+1 after 30 ms; once past the end, done runs. Each scheduled
// pair owns a shared_ptr copy, deleted by the destroy notify.
void invia(std::shared_ptr<Riproduzione> r, std::size_t i) {
  if (i >= r->events.size()) {
    r->done();
    return;
  }
  evento(*r, r->events[i]);
  auto* next = new std::pair<std::shared_ptr<Riproduzione>, std::size_t>(r, i + 1);
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, 30,
      [](gpointer p) -> gboolean {
        auto* n = static_cast<std::pair<std::shared_ptr<Riproduzione>, std::size_t>*>(p);
        invia(n->first, n->second);
        return G_SOURCE_REMOVE;
      },
      next,
      [](gpointer p) { delete static_cast<std::pair<std::shared_ptr<Riproduzione>, std::size_t>*>(p); });
}

// Shows the window, then presents it with the current time.
void metti(GtkWindow* w) {
  gtk_widget_show(GTK_WIDGET(w));
  gtk_window_present_with_time(w, GDK_CURRENT_TIME);
}

// Starts the replay once the window is active, or after more than 40 checks (about 2 s at 50 ms
// each); until then it raises the window again and retries.
void pronto(std::shared_ptr<Riproduzione> r, int n) {
  if (gtk_window_is_active(r->window) || n > 40) {
    invia(r, 0);
    return;
  }
  metti(r->window);
  auto* next = new std::pair<std::shared_ptr<Riproduzione>, int>(r, n + 1);
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, 50,
      [](gpointer p) -> gboolean {
        auto* x = static_cast<std::pair<std::shared_ptr<Riproduzione>, int>*>(p);
        pronto(x->first, x->second);
        return G_SOURCE_REMOVE;
      },
      next, [](gpointer p) { delete static_cast<std::pair<std::shared_ptr<Riproduzione>, int>*>(p); });
}

}  // namespace

void riproduciInput(GtkWindow* window, WebKitWebView* web, std::vector<InputEvent> events,
                    std::function<void()> done) {
  // Without a window or web view, done still runs, immediately and synchronously.
  if (!window || !web) {
    done();
    return;
  }
  auto r = std::make_shared<Riproduzione>(window, web, std::move(events), std::move(done));
  // Shown and raised first, also when self-test mode keeps it hidden.
  metti(window);
  // The first activity check runs at once, before any timeout.
  pronto(r, 0);
}

}  // namespace quibra
