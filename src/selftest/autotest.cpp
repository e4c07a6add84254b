#include "selftest/autotest.h"

#include <cmath>
#include <cstdlib>

#include "app/file_atomico.h"
#include "app/valori.h"
#include "bridge/json_ordinato.h"

namespace quibra {

std::optional<double> secondiRiduci(const std::string& testo) {
  if (testo.empty()) return std::nullopt;
  const char* s = testo.c_str();
  // strtod skips leading blanks itself; a value with blanks disables the timer.
  if (std::isspace(static_cast<unsigned char>(s[0]))) return std::nullopt;
  // A number in the C locale whatever the user's: "2.5" is two and a half
  // seconds under a German or French locale too.
  char* end = nullptr;
  double v = g_ascii_strtod(s, &end);
  if (end != s + testo.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

void avviaTimerRiduci(GtkWindow* window) {
  auto sec = secondiRiduci(envGet("QUIBRA_SELFTEST_RIDUCI"));
  if (!sec) return;
  const double ms = std::max(0.0, *sec * 1000.0);
  // A weak reference: nothing happens if the window is gone by then.
  auto* weak = new GWeakRef;
  g_weak_ref_init(weak, window);
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(std::min(ms, 4.0e9)),
      [](gpointer data) -> gboolean {
        auto* w = static_cast<GWeakRef*>(data);
        if (GObject* o = static_cast<GObject*>(g_weak_ref_get(w))) {
          gtk_window_iconify(GTK_WINDOW(o));
          g_object_unref(o);
        }
        return G_SOURCE_REMOVE;
      },
      weak,
      [](gpointer data) {
        g_weak_ref_clear(static_cast<GWeakRef*>(data));
        delete static_cast<GWeakRef*>(data);
      });
}

void eseguiScriptAutotest(WebKitWebView* web, void (*esci)()) {
  auto testo = leggiFile(envGet("QUIBRA_SELFTEST_JS"));
  if (!testo || !web) return;
  webkit_web_view_call_async_javascript_function(
      web, testo->c_str(), static_cast<gssize>(testo->size()), nullptr, nullptr, nullptr, nullptr,
      [](GObject* src, GAsyncResult* res, gpointer data) {
        GError* err = nullptr;
        JSCValue* v = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(src), res, &err);
        if (v) g_object_unref(v);
        if (!err) return;
        // Written as real JSON, so a quote or backslash in the message cannot break it.
        scriviAtomico(envGet("QUIBRA_SELFTEST"), erroreScriptJson(err->message));
        g_error_free(err);
        if (auto esci = reinterpret_cast<void (*)()>(data)) esci();
      },
      reinterpret_cast<gpointer>(esci));
}

}  // namespace quibra
