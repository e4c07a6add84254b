#include "shell/valori_js.h"

#include <new>
#include <optional>
#include <string>

#include "bridge/script_pagina.h"

namespace quibra {

namespace {

// The body's JSON text in the engine that holds the body: the text the page
// script sent under the bridge's key, or the body posted directly, serialized
// with the page script's own function. Null beyond the limit, checked before
// the text leaves the engine.
JSCValue* funzioneTesto(JSCContext* ctx) {
  static const char kChiave[] = "quibra-testo-json";
  if (auto* f = static_cast<JSCValue*>(g_object_get_data(G_OBJECT(ctx), kChiave))) return f;
  const std::string codice = std::string(
                                 "((serializza, chiave) => (body, limite) => {\n"
                                 "  if (body !== null && typeof body === \"object\" && chiave in body) {\n"
                                 "    const t = body[chiave];\n"
                                 "    return typeof t === \"string\" && t.length <= limite ? t : null;\n"
                                 "  }\n"
                                 "  return serializza(body, limite);\n"
                                 "})(") +
                             serializzatoreCorpoJS() + ", \"" + kChiaveCorpoJson + "\")";
  JSCValue* f = jsc_context_evaluate(ctx, codice.c_str(), static_cast<gssize>(codice.size()));
  if (!f || !jsc_value_is_function(f)) {
    if (f) g_object_unref(f);
    jsc_context_clear_exception(ctx);
    return nullptr;
  }
  g_object_set_data_full(G_OBJECT(ctx), kChiave, f, g_object_unref);
  return f;
}

JSCValue* testoJson(JSCValue* body) {
  JSCContext* ctx = jsc_value_get_context(body);
  JSCValue* f = ctx ? funzioneTesto(ctx) : nullptr;
  if (!f) return nullptr;
  JSCValue* testo = jsc_value_function_call(f, JSC_TYPE_VALUE, body, G_TYPE_DOUBLE,
                                            static_cast<double>(kMaxCorpoJson), G_TYPE_NONE);
  jsc_context_clear_exception(ctx);
  return testo;
}
}  // namespace

Valore valoreDaJS(JSCValue* v) {
  JSCValue* testo = v ? testoJson(v) : nullptr;
  if (!testo) return Valore();
  // By length: the text travels whole whatever it holds.
  GBytes* b = jsc_value_is_string(testo) ? jsc_value_to_string_as_bytes(testo) : nullptr;
  g_object_unref(testo);
  if (!b) return Valore();
  gsize n = 0;
  const auto* dati = static_cast<const char*>(g_bytes_get_data(b, &n));
  std::optional<Valore> corpo;
  if (n <= kMaxCorpoJson) {
    try {
      corpo = valoreDaTestoJson(std::string(dati ? dati : "", n));
    } catch (const std::bad_alloc&) {
    }
  }
  g_bytes_unref(b);
  return corpo ? std::move(*corpo) : Valore();
}

JSCValue* jsDaRisposta(JSCContext* ctx, const Risposta& r) {
  switch (r.tipo()) {
    case Risposta::Tipo::Testo: {
      // By length, so a text holding a NUL reaches the page whole; the reply
      // outlives this call, so its bytes are lent, not copied.
      GBytes* b = g_bytes_new_static(r.testo().data(), r.testo().size());
      JSCValue* v = jsc_value_new_string_from_bytes(ctx, b);
      g_bytes_unref(b);
      return v;
    }
    case Risposta::Tipo::Vero:
      return jsc_value_new_boolean(ctx, TRUE);
    case Risposta::Tipo::Oggetto: {
      JSCValue* o = jsc_value_new_object(ctx, nullptr, nullptr);
      for (const auto& [k, val] : r.oggetto()) {
        JSCValue* s = jsc_value_new_string(ctx, val.c_str());
        jsc_value_object_set_property(o, k.c_str(), s);
        g_object_unref(s);
      }
      return o;
    }
    case Risposta::Tipo::Lista: {
      JSCValue* a = jsc_value_new_array(ctx, G_TYPE_NONE);
      guint i = 0;
      for (const auto& el : r.lista()) {
        JSCValue* o = jsc_value_new_object(ctx, nullptr, nullptr);
        for (const auto& [k, campo] : el) {
          JSCValue* x = nullptr;
          if (auto s = std::get_if<std::string>(&campo))
            x = jsc_value_new_string(ctx, s->c_str());
          else if (auto n = std::get_if<std::int64_t>(&campo))
            x = jsc_value_new_number(ctx, static_cast<double>(*n));
          else
            x = jsc_value_new_number(ctx, std::get<double>(campo));
          jsc_value_object_set_property(o, k.c_str(), x);
          g_object_unref(x);
        }
        jsc_value_object_set_property_at_index(a, i++, o);
        g_object_unref(o);
      }
      return a;
    }
    default:
      return jsc_value_new_undefined(ctx);
  }
}

}  // namespace quibra
