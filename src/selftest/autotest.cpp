#include "selftest/autotest.h"

#include <cmath>
#include <cstdlib>
#include <memory>

#include "base/file_atomico.h"
#include "base/json_ordinato.h"

namespace quibra {

void avviaTimerRiduci(GtkWindow* window, std::optional<double> sec) {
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

void eseguiScriptAutotest(WebKitWebView* web, const ModoSelftest& modo, std::function<void()> esci) {
  if (!modo.attivo || !modo.script || !web) return;
  auto testo = leggiFile(*modo.script);
  if (!testo) return;
  // The callback outlives this call: it keeps its own copy of the result path.
  struct Fine {
    std::filesystem::path risultato;
    std::function<void()> esci;
  };
  webkit_web_view_call_async_javascript_function(
      web, testo->c_str(), static_cast<gssize>(testo->size()), nullptr, nullptr, nullptr, nullptr,
      [](GObject* src, GAsyncResult* res, gpointer data) {
        std::unique_ptr<Fine> fine(static_cast<Fine*>(data));
        GError* err = nullptr;
        JSCValue* v = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(src), res, &err);
        if (v) g_object_unref(v);
        if (!err) return;
        // Written as real JSON, so a quote or backslash in the message cannot
        // break it. Best effort: the run ends either way, and a missing
        // result file already tells the test that it failed.
        (void)scriviAtomico(fine->risultato, erroreScriptJson(err->message));
        g_error_free(err);
        if (fine->esci) fine->esci();
      },
      new Fine{modo.risultato, std::move(esci)});
}

}  // namespace quibra
