// Page messages: each one goes to the bridge, and its one reply back to the
// page's promise.
#include "bridge/bridge.h"
#include "shell/regole_navigazione.h"
#include "shell/valori_js.h"
#include "shell/vista_web.h"

namespace quibra {

gboolean VistaWeb::onScriptMessageWithReplyReceived(WebKitUserContentManager*, JSCValue* body,
                                                    WebKitScriptMessageReply* reply, gpointer self) {
  auto* d = static_cast<VistaWeb*>(self);
  JSCContext* ctx = jsc_value_get_context(body);
  g_object_ref(ctx);
  webkit_script_message_reply_ref(reply);
  auto rispondi = [ctx, reply](Risposta r) {
    if (r.eErrore()) {
      webkit_script_message_reply_return_error_message(reply, r.testo().c_str());
    } else {
      JSCValue* v = jsDaRisposta(ctx, r);
      webkit_script_message_reply_return_value(reply, v);
      g_object_unref(v);
    }
    webkit_script_message_reply_unref(reply);
    g_object_unref(ctx);
  };
  // WebKitGTK does not say which frame sent the message: honour it only
  // while the main frame shows our own server.
  const gchar* uri = d->web_ ? webkit_web_view_get_uri(d->web_) : nullptr;
  if (!uri || !origineFidata(uri, d->porta_)) {
    rispondi(Risposta::conErrore("bad message"));
    return TRUE;
  }
  d->bridge_.ricevi(valoreDaJS(body), std::move(rispondi));
  return TRUE;
}

}  // namespace quibra
