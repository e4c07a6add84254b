#include "bridge/messaggio.h"

#include <cmath>
#include <limits>
#include <new>
#include <nlohmann/json.hpp>

namespace quibra {

const Valore* Valore::membro(std::string_view key) const {
  if (tipo() != Tipo::Oggetto) return nullptr;
  for (const auto& [k, v] : membri())
    if (k == key) return &v;
  return nullptr;
}

Valore valoreDaJson(const nlohmann::json& j) {
  switch (j.type()) {
    case nlohmann::json::value_t::boolean:
      return Valore(j.get<bool>());
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float:
      return Valore(j.get<double>());
    case nlohmann::json::value_t::string:
      return Valore(j.get_ref<const std::string&>());
    case nlohmann::json::value_t::array: {
      Valore::Lista l;
      l.reserve(j.size());
      for (const auto& e : j) l.push_back(valoreDaJson(e));
      return Valore(std::move(l));
    }
    case nlohmann::json::value_t::object: {
      Valore::Membri m;
      m.reserve(j.size());
      for (const auto& [k, v] : j.items()) m.emplace_back(k, valoreDaJson(v));
      return Valore::oggetto(std::move(m));
    }
    default:
      return Valore();
  }
}

namespace {

int cifraHex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The UTF-16 unit of the escape "\uXXXX" whose 'u' is at t[i], or -1.
long unitaEscape(const std::string& t, std::size_t i) {
  if (i + 4 >= t.size() || t[i] != 'u') return -1;
  long u = 0;
  for (std::size_t k = i + 1; k <= i + 4; ++k) {
    int c = cifraHex(t[k]);
    if (c < 0) return -1;
    u = u * 16 + c;
  }
  return u;
}

bool alto(long u) { return u >= 0xD800 && u <= 0xDBFF; }
bool basso(long u) { return u >= 0xDC00 && u <= 0xDFFF; }

// JSON text from the engine escapes an unpaired surrogate; the parser refuses
// one, so each becomes the escape of U+FFFD, which has the same length.
void sostituisciSurrogatiSoli(std::string& t) {
  bool inStringa = false;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (!inStringa) {
      inStringa = c == '"';
      continue;
    }
    if (c == '"') {
      inStringa = false;
      continue;
    }
    if (c != '\\' || i + 1 >= t.size()) continue;
    const long u = unitaEscape(t, i + 1);
    if (u < 0) {
      ++i;  // any other escape, or a malformed one the parser will refuse
      continue;
    }
    if (alto(u) && i + 6 < t.size() && t[i + 6] == '\\' && basso(unitaEscape(t, i + 7))) {
      i += 11;  // a whole pair
      continue;
    }
    if (alto(u) || basso(u)) t.replace(i + 2, 4, "fffd");
    i += 5;
  }
}

// Builds the value tree straight from the parser's events, so no second tree
// is held, and cuts nesting at kProfonditaMax as the old reading did.
class Costruttore {
 public:
  using json = nlohmann::json;

  bool null() { return metti(Valore()); }
  bool boolean(bool b) { return metti(Valore(b)); }
  bool number_integer(json::number_integer_t n) { return metti(Valore(static_cast<double>(n))); }
  bool number_unsigned(json::number_unsigned_t n) { return metti(Valore(static_cast<double>(n))); }
  bool number_float(json::number_float_t d, const json::string_t&) { return metti(Valore(d)); }
  bool string(json::string_t& s) { return metti(Valore(std::move(s))); }
  bool binary(json::binary_t&) { return metti(Valore()); }
  bool start_object(std::size_t) { return apri(true); }
  bool key(json::string_t& k) {
    if (saltati_ == 0) pila_.back().chiave = std::move(k);
    return true;
  }
  bool end_object() { return chiudi(); }
  bool start_array(std::size_t) { return apri(false); }
  bool end_array() { return chiudi(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

  Valore risultato() { return std::move(radice_); }

 private:
  struct Livello {
    bool oggetto = false;
    Valore::Lista lista;
    Valore::Membri membri;
    std::string chiave;
  };

  bool metti(Valore v) {
    if (saltati_ > 0) return true;
    if (pila_.empty()) {
      radice_ = std::move(v);
    } else if (Livello& l = pila_.back(); l.oggetto) {
      l.membri.emplace_back(std::move(l.chiave), std::move(v));
    } else {
      l.lista.push_back(std::move(v));
    }
    return true;
  }
  bool apri(bool oggetto) {
    if (saltati_ > 0 || pila_.size() >= kProfonditaMax) {
      if (saltati_ == 0) metti(Valore());
      ++saltati_;
      return true;
    }
    pila_.push_back(Livello{oggetto, {}, {}, {}});
    return true;
  }
  bool chiudi() {
    if (saltati_ > 0) {
      --saltati_;
      return true;
    }
    Livello l = std::move(pila_.back());
    pila_.pop_back();
    return metti(l.oggetto ? Valore::oggetto(std::move(l.membri)) : Valore(std::move(l.lista)));
  }

  std::vector<Livello> pila_;
  std::size_t saltati_ = 0;
  Valore radice_;
};

}  // namespace

const char* serializzatoreCorpoJS() {
  // What it uses is taken when the page script starts, before any script of
  // the page could replace it. The length counted is a lower bound of the
  // text's, so an array too long for the limit is refused before any of its
  // elements is visited.
  return R"JS((() => {
  const stringify = JSON.stringify;
  const isArray = Array.isArray;
  const isView = ArrayBuffer.isView;
  const massimo = Number.MAX_VALUE;
  return (body, limite) => {
    const oltre = {};
    let lunghezza = 0;
    function misura(k, v) {
      lunghezza += isArray(this) ? 1 : k.length + 3;
      switch (typeof v) {
        case "undefined":
        case "bigint":
          v = null;
          lunghezza += 4;
          break;
        case "number":
          if (v === Infinity) v = massimo;
          else if (v === -Infinity) v = -massimo;
          lunghezza += 1;
          break;
        case "string":
          lunghezza += v.length + 2;
          break;
        case "object":
          lunghezza += 2;
          if (isArray(v) && lunghezza + v.length > limite) throw oltre;
          // No command reads inside a typed array: it goes as an empty
          // object instead of one member per element.
          if (v !== null && isView(v)) v = {};
          break;
        default:
          lunghezza += 4;
      }
      if (lunghezza > limite) throw oltre;
      return v;
    }
    try {
      const testo = stringify(body, misura);
      return typeof testo === "string" && testo.length <= limite ? testo : null;
    } catch (e) {
      return null;
    }
  };
})())JS";
}

std::optional<Valore> valoreDaTestoJson(std::string testo, std::size_t limite) {
  if (testo.size() > limite) return std::nullopt;
  try {
    sostituisciSurrogatiSoli(testo);
    Costruttore c;
    if (!nlohmann::json::sax_parse(testo, &c, nlohmann::json::input_format_t::json, true))
      return std::nullopt;
    return c.risultato();
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

const std::string& Argomenti::testo(std::size_t i) const {
  static const std::string vuoto;
  const Valore* v = at(i);
  return v && v->tipo() == Valore::Tipo::Testo ? v->testo() : vuoto;
}

std::int64_t interoDa(double d) {
  if (std::isnan(d)) return 0;
  d = std::trunc(d);
  // 2^63 is exactly representable; anything at or beyond it does not fit.
  constexpr double limite = 9223372036854775808.0;
  if (d >= limite) return std::numeric_limits<std::int64_t>::max();
  if (d < -limite) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(d);
}

std::int64_t Argomenti::intero(std::size_t i) const {
  const Valore* v = at(i);
  return v && v->tipo() == Valore::Tipo::Numero ? interoDa(v->numero()) : 0;
}

std::optional<Corpo> leggiCorpo(const Messaggio& body) {
  if (body.tipo() != Valore::Tipo::Oggetto || body.membri().empty()) return std::nullopt;
  const Valore* name = body.membro("name");
  if (!name || name->tipo() != Valore::Tipo::Testo) return std::nullopt;
  const Valore* args = body.membro("args");
  Corpo c{name->testo(), Argomenti()};
  if (args && args->tipo() == Valore::Tipo::Lista) c.args = Argomenti(&args->lista());
  return c;
}

}  // namespace quibra
