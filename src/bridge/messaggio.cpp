#include "bridge/messaggio.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <nlohmann/json.hpp>

#include "base/utf8.h"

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

bool alto(long u) { return u >= 0xD800 && u <= 0xDBFF; }
bool basso(long u) { return u >= 0xDC00 && u <= 0xDFFF; }

void aggiungiUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Builds the value tree straight from the parser's events, so no second tree
// is held, cuts nesting at kProfonditaMax as the old reading did, and stops
// at the first value past the budget.
class Costruttore {
 public:
  explicit Costruttore(std::size_t budget) : budget_(budget) {}
  // Called once before each value is read; false past the budget.
  bool conta() { return valori_++ < budget_; }
  bool valore(Valore v) { return metti(std::move(v)); }
  bool apriOggetto() { return apri(true); }
  bool apriLista() { return apri(false); }
  bool chiave(std::string k) {
    if (saltati_ == 0) pila_.back().chiave = std::move(k);
    return true;
  }
  bool chiudiOggetto() { return chiudi(); }
  bool chiudiLista() { return chiudi(); }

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
  std::size_t valori_ = 0;
  const std::size_t budget_;
  Valore radice_;
};

// A strict JSON reader over the whole text, without recursion. Strings are
// copied in runs, so a chunk's Base64 text costs little more than a copy; an
// escaped unpaired surrogate becomes U+FFFD.
class Lettore {
 public:
  Lettore(std::string_view t, Costruttore& c) : t_(t), c_(c) {}

  bool leggi() {
    for (;;) {
      const Letto r = valore();
      if (r == Letto::Errore) return false;
      if (r == Letto::Aperto) continue;  // its first element comes next
      // After a value: close containers, or go on to the next element.
      for (;;) {
        spazi();
        if (contesti_.empty()) return i_ == t_.size();
        if (i_ >= t_.size()) return false;
        const char ch = t_[i_];
        const bool oggetto = contesti_.back();
        if (ch == ',') {
          ++i_;
          if (oggetto && !chiave()) return false;
          break;
        }
        if (ch != (oggetto ? '}' : ']')) return false;
        ++i_;
        contesti_.pop_back();
        oggetto ? c_.chiudiOggetto() : c_.chiudiLista();
      }
    }
  }

 private:
  void spazi() {
    while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\t' || t_[i_] == '\n' || t_[i_] == '\r')) ++i_;
  }
  bool parola(std::string_view p) {
    if (t_.substr(i_, p.size()) != p) return false;
    i_ += p.size();
    return true;
  }

  enum class Letto { Errore, Valore, Aperto };
  static Letto esito(bool ok) { return ok ? Letto::Valore : Letto::Errore; }

  // One value, or the opening of a container that is not empty (with its
  // first key); the loop in leggi() then reads its elements.
  Letto valore() {
    spazi();
    if (i_ >= t_.size() || !c_.conta()) return Letto::Errore;
    switch (t_[i_]) {
      case '{':
        ++i_;
        c_.apriOggetto();
        spazi();
        if (i_ < t_.size() && t_[i_] == '}') {
          ++i_;
          return esito(c_.chiudiOggetto());
        }
        contesti_.push_back(true);
        return chiave() ? Letto::Aperto : Letto::Errore;
      case '[':
        ++i_;
        c_.apriLista();
        spazi();
        if (i_ < t_.size() && t_[i_] == ']') {
          ++i_;
          return esito(c_.chiudiLista());
        }
        contesti_.push_back(false);
        return Letto::Aperto;
      case '"': {
        std::string s;
        return esito(stringa(s) && c_.valore(Valore(std::move(s))));
      }
      case 't':
        return esito(parola("true") && c_.valore(Valore(true)));
      case 'f':
        return esito(parola("false") && c_.valore(Valore(false)));
      case 'n':
        return esito(parola("null") && c_.valore(Valore()));
      default:
        return esito(numero());
    }
  }

  // A member's key and its colon.
  bool chiave() {
    spazi();
    std::string k;
    if (i_ >= t_.size() || t_[i_] != '"' || !stringa(k)) return false;
    c_.chiave(std::move(k));
    spazi();
    if (i_ >= t_.size() || t_[i_] != ':') return false;
    ++i_;
    return true;
  }

  bool cifra() const { return i_ < t_.size() && t_[i_] >= '0' && t_[i_] <= '9'; }
  bool numero() {
    const std::size_t inizio = i_;
    if (i_ < t_.size() && t_[i_] == '-') ++i_;
    if (!cifra()) return false;
    if (t_[i_] == '0') {
      ++i_;
    } else {
      while (cifra()) ++i_;
    }
    if (i_ < t_.size() && t_[i_] == '.') {
      ++i_;
      if (!cifra()) return false;
      while (cifra()) ++i_;
    }
    if (i_ < t_.size() && (t_[i_] == 'e' || t_[i_] == 'E')) {
      ++i_;
      if (i_ < t_.size() && (t_[i_] == '+' || t_[i_] == '-')) ++i_;
      if (!cifra()) return false;
      while (cifra()) ++i_;
    }
    const std::string_view testo = t_.substr(inizio, i_ - inizio);
    double d = 0;
    auto [fine, ec] = std::from_chars(testo.data(), testo.data() + testo.size(), d);
    if (ec == std::errc::result_out_of_range && sottoUno(testo)) {
      d = testo[0] == '-' ? -0.0 : 0.0;  // too small to tell from zero, as JSON.parse reads it
    } else if (ec != std::errc() || fine != testo.data() + testo.size() || !std::isfinite(d)) {
      return false;
    }
    return c_.valore(Valore(d));
  }

  // Whether a JSON number's magnitude is below 1, from its digits and
  // exponent alone: a value out of range then fell below the smallest one.
  static bool sottoUno(std::string_view n) {
    if (n[0] == '-') n.remove_prefix(1);
    const auto e = n.find_first_of("eE");
    std::int64_t esponente = 0;
    if (e != std::string_view::npos) {
      std::string_view x = n.substr(e + 1);
      const bool meno = !x.empty() && x[0] == '-';
      if (!x.empty() && (x[0] == '-' || x[0] == '+')) x.remove_prefix(1);
      for (char c : x) esponente = std::min<std::int64_t>(esponente * 10 + (c - '0'), std::int64_t{1} << 40);
      if (meno) esponente = -esponente;
      n = n.substr(0, e);
    }
    // The power of ten of the first digit that is not zero.
    const auto punto = n.find('.');
    const std::string_view intera = n.substr(0, punto);
    std::int64_t ordine = 0;
    if (intera != "0") {
      ordine = static_cast<std::int64_t>(intera.size()) - 1;
    } else {
      const std::string_view frazione =
          punto == std::string_view::npos ? std::string_view() : n.substr(punto + 1);
      const auto z = frazione.find_first_not_of('0');
      if (z == std::string_view::npos) return true;
      ordine = -static_cast<std::int64_t>(z) - 1;
    }
    return ordine + esponente < 0;
  }

  // The UTF-16 unit of "\uXXXX" with its 'u' at t_[k], or -1.
  long unita(std::size_t k) const {
    if (k + 4 >= t_.size() || t_[k] != 'u') return -1;
    long u = 0;
    for (std::size_t j = k + 1; j <= k + 4; ++j) {
      const int c = cifraHex(t_[j]);
      if (c < 0) return -1;
      u = u * 16 + c;
    }
    return u;
  }

  bool stringa(std::string& out) {
    ++i_;  // the opening quote
    for (;;) {
      std::size_t j = i_;
      while (j < t_.size()) {
        const auto ch = static_cast<unsigned char>(t_[j]);
        if (ch == '"' || ch == '\\' || ch < 0x20) break;
        ++j;
      }
      const std::string_view pezzo = t_.substr(i_, j - i_);
      if (!utf8Valido(pezzo)) return false;
      out.append(pezzo);
      i_ = j;
      if (i_ >= t_.size() || static_cast<unsigned char>(t_[i_]) < 0x20) return false;
      if (t_[i_] == '"') {
        ++i_;
        return true;
      }
      if (i_ + 1 >= t_.size()) return false;
      const char e = t_[i_ + 1];
      i_ += 2;
      switch (e) {
        case '"':
        case '\\':
        case '/':
          out.push_back(e);
          continue;
        case 'b':
          out.push_back('\b');
          continue;
        case 'f':
          out.push_back('\f');
          continue;
        case 'n':
          out.push_back('\n');
          continue;
        case 'r':
          out.push_back('\r');
          continue;
        case 't':
          out.push_back('\t');
          continue;
        case 'u':
          break;
        default:
          return false;
      }
      const long u = unita(i_ - 1);
      if (u < 0) return false;
      i_ += 4;
      if (alto(u) && i_ + 1 < t_.size() && t_[i_] == '\\' && basso(unita(i_ + 1))) {
        const long v = unita(i_ + 1);
        i_ += 6;
        aggiungiUtf8(out, 0x10000 + ((static_cast<std::uint32_t>(u) - 0xD800) << 10) +
                              (static_cast<std::uint32_t>(v) - 0xDC00));
      } else {
        aggiungiUtf8(out, alto(u) || basso(u) ? 0xFFFD : static_cast<std::uint32_t>(u));
      }
    }
  }

  std::string_view t_;
  Costruttore& c_;
  std::size_t i_ = 0;
  std::vector<bool> contesti_;  // open containers: true for an object
};

}  // namespace

const std::string& serializzatoreCorpoJS() {
  // What it uses is taken when the page script starts, before any script of
  // the page could replace it. The length counted is a lower bound of the
  // text's, and every value the replacer sees is one of the body's, so an
  // array too long for either bound is refused before any of its elements
  // is visited.
  static const std::string js = R"JS((() => {
  const stringify = JSON.stringify;
  const isArray = Array.isArray;
  const isView = ArrayBuffer.isView;
  const massimo = Number.MAX_VALUE;
  const budget = )JS" + std::to_string(kMaxValoriCorpo) +
                                R"JS(;
  return (body, limite) => {
    const oltre = {};
    let lunghezza = 0;
    let valori = 0;
    function misura(k, v) {
      if (++valori > budget) throw oltre;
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
          if (isArray(v) && (lunghezza + v.length > limite || valori + v.length > budget)) throw oltre;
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
  return js;
}

std::optional<Valore> valoreDaTestoJson(std::string testo, std::size_t limite, std::size_t valori) {
  if (testo.size() > limite) return std::nullopt;
  try {
    Costruttore c(valori);
    if (!Lettore(testo, c).leggi()) return std::nullopt;
    return c.risultato();
  } catch (const std::bad_alloc&) {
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
