#include "shell/valori_js.h"

namespace quibra {

namespace {
// Deeper nesting than any command reads is cut off, so a hostile page cannot
// exhaust the stack.
constexpr int kProfonditaMax = 32;

std::string testoDi(JSCValue* v) {
  gchar* s = jsc_value_to_string(v);
  std::string out = s ? s : "";
  g_free(s);
  return out;
}

Valore converti(JSCValue* v, int profondita) {
  if (!v || jsc_value_is_undefined(v) || jsc_value_is_null(v)) return Valore();
  if (jsc_value_is_boolean(v)) return Valore(jsc_value_to_boolean(v) != FALSE);
  if (jsc_value_is_number(v)) return Valore(jsc_value_to_double(v));
  if (jsc_value_is_string(v)) return Valore(testoDi(v));
  if (profondita >= kProfonditaMax) return Valore();
  if (jsc_value_is_array(v)) {
    Valore::Lista lista;
    JSCValue* len = jsc_value_object_get_property(v, "length");
    const auto n = static_cast<guint>(jsc_value_to_int32(len));
    g_object_unref(len);
    lista.reserve(n);
    for (guint i = 0; i < n; ++i) {
      JSCValue* e = jsc_value_object_get_property_at_index(v, i);
      lista.push_back(converti(e, profondita + 1));
      g_object_unref(e);
    }
    return Valore(std::move(lista));
  }
  if (jsc_value_is_object(v)) {
    Valore::Membri membri;
    gchar** nomi = jsc_value_object_enumerate_properties(v);
    for (gchar** n = nomi; n && *n; ++n) {
      JSCValue* e = jsc_value_object_get_property(v, *n);
      membri.emplace_back(*n, converti(e, profondita + 1));
      g_object_unref(e);
    }
    g_strfreev(nomi);
    return Valore::oggetto(std::move(membri));
  }
  return Valore();
}
}  // namespace

Valore valoreDaJS(JSCValue* v) { return converti(v, 0); }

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
