#pragma once
// Between WebKit's JavaScript values and the bridge's message model, without
// a JSON round trip (large Base64 strings are copied once).
#include <jsc/jsc.h>

#include "bridge/messaggio.h"
#include "bridge/risposta.h"

namespace quibra {

Valore valoreDaJS(JSCValue* v);
// A new JSCValue in ctx for a reply that carries a value (not for errors).
JSCValue* jsDaRisposta(JSCContext* ctx, const Risposta& r);

}  // namespace quibra
