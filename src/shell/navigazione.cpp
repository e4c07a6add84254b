// Navigation and loads: which addresses the view follows, what a finished or
// failed load means, and a web process that ended.
#include <string_view>

#include "bridge/bridge.h"
#include "shell/desktop_gtk.h"
#include "shell/regole_navigazione.h"
#include "shell/vista_web.h"

namespace quibra {

gboolean VistaWeb::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                  WebKitPolicyDecisionType type, gpointer self) {
  auto* d = static_cast<VistaWeb*>(self);
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;  // responses keep WebKit's own handling
  WebKitNavigationAction* a =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  WebKitURIRequest* req = webkit_navigation_action_get_request(a);
  const gchar* uri = req ? webkit_uri_request_get_uri(req) : nullptr;
  const bool link = webkit_navigation_action_get_navigation_type(a) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
  SceltaNavigazione dec = decidiNavigazione(uri ? uri : "", link, d->porta_);
  if (dec == SceltaNavigazione::ApriFuori) apriConSistema(uri);
  // A new-window action never opens a second window: an allowed one is
  // simply not followed, so the page itself stays where it is.
  if (dec == SceltaNavigazione::Consenti && type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION)
    webkit_policy_decision_use(decision);
  else
    webkit_policy_decision_ignore(decision);
  return TRUE;
}

void VistaWeb::onLoadChanged(WebKitWebView*, WebKitLoadEvent ev, gpointer self) {
  auto* d = static_cast<VistaWeb*>(self);
  if (ev == WEBKIT_LOAD_STARTED) {
    d->caricamentoFallito_ = false;
    d->bridge_.abbandonaSalvataggi();  // the page that began them is gone
  }
  if (ev != WEBKIT_LOAD_FINISHED) return;
  if (d->caricamentoFallito_) {
    d->caricamentoFallito_ = false;
    return;
  }
  d->loaded_ = true;
  d->legami_.caricata();
}

gboolean VistaWeb::onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* err, gpointer self) {
  auto* d = static_cast<VistaWeb*>(self);
  d->caricamentoFallito_ = true;
  // A navigation replaced by another, or turned into a refused download,
  // is not a failure worth a line or a retry.
  if (g_error_matches(err, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
      g_error_matches(err, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE))
    return TRUE;
  // Never the query: the first address carries the access token.
  std::string_view senza(uri ? uri : "");
  senza = senza.substr(0, senza.find_first_of("?#"));
  g_printerr("quibra: the page did not load (%.*s): %s\n", static_cast<int>(senza.size()), senza.data(),
             err ? err->message : "");
  if (!d->loaded_) d->riprovaPrimoIndirizzo();
  // TRUE: no engine error page; it would show raw engine text and its
  // "finished" would look like a page.
  return TRUE;
}

gboolean VistaWeb::onWebProcessTerminated(WebKitWebView* web, WebKitWebProcessTerminationReason,
                                          gpointer self) {
  static_cast<VistaWeb*>(self)->bridge_.abbandonaSalvataggi();
  webkit_web_view_reload(web);
  return TRUE;
}

void VistaWeb::riprovaPrimoIndirizzo() {
  // A few tries, a little further apart each time, then the user is told.
  constexpr int kTentativi = 3;
  if (riprovaTimer_) return;
  if (tentativiCaricamento_ >= kTentativi) {
    // Not inside the web view's own signal: the alert runs a loop and the
    // window goes away after it.
    riprovaTimer_ = g_idle_add(
        [](gpointer p) -> gboolean {
          auto* d = static_cast<VistaWeb*>(p);
          d->riprovaTimer_ = 0;
          d->legami_.nonCarica();
          return G_SOURCE_REMOVE;
        },
        this);
    return;
  }
  ++tentativiCaricamento_;
  riprovaTimer_ = g_timeout_add(
      300u * static_cast<unsigned>(tentativiCaricamento_),
      [](gpointer p) -> gboolean {
        auto* d = static_cast<VistaWeb*>(p);
        d->riprovaTimer_ = 0;
        if (d->web_ && !d->loaded_) webkit_web_view_load_uri(d->web_, d->primoIndirizzo_.c_str());
        return G_SOURCE_REMOVE;
      },
      this);
}

}  // namespace quibra
