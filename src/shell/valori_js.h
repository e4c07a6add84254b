#pragma once
// Between WebKit's JavaScript values and the bridge's message model. A body
// arrives as JSON text (from the page script, or serialized here in one
// engine call) and is parsed by the core, so every string arrives whole and a
// large value costs time in proportion to its text, never a call per element.
#include <jsc/jsc.h>

#include "bridge/messaggio.h"
#include "bridge/risposta.h"

namespace quibra {

// The message body; null (a "bad message") when its text is beyond the
// bridge's bound or it cannot be serialized.
Valore valoreDaJS(JSCValue* v);
// A new JSCValue in ctx for a reply that carries a value (not for errors).
JSCValue* jsDaRisposta(JSCContext* ctx, const Risposta& r);

}  // namespace quibra
