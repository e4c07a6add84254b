/*
 * Turns page messages into Valore trees and reads typed arguments out of them. valoreDaTestoJson
 * drives the event reader with Costruttore. Costruttore builds the tree level by level on a stack,
 * caps the value count and the nesting depth, and keeps only finite numbers. valoreDaJson converts
 * an already parsed nlohmann tree without those limits. leggiCorpo picks out the command name and
 * argument list. Argomenti's accessors give an empty string or zero for a missing or mistyped
 * argument.
 */
#include "bridge/messaggio.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <nlohmann/json.hpp>

#include "base/json_lettore.h"

namespace quibra {

// Searches the members in order, so with duplicate keys the first one wins.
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
      // Integers and floats alike become double.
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
      // An nlohmann object iterates its keys in sorted order, so the members come out sorted, not
      // as written.
      return Valore::oggetto(std::move(m));
    }
    default:
      return Valore();
  }
}

namespace {

// Builds the value tree straight from the reader's events, so no second tree
// is held, cuts nesting at kProfonditaMax, and stops at the first value past
// the budget.
class Costruttore final : public EventiJson {
 public:
  explicit Costruttore(std::size_t budget) : budget_(budget) {}

  bool nullo() override { return conta() && metti(Valore()); }
  bool booleano(bool b) override { return conta() && metti(Valore(b)); }
  bool numero(std::string_view testo) override {
    double d = 0;
    auto [fine, ec] = std::from_chars(testo.data(), testo.data() + testo.size(), d);
    // Underflow is accepted only when the digits show a magnitude below one, so 1e-400 reads as 0.
    // Overflow such as 1e400 is rejected.
    if (ec == std::errc::result_out_of_range && sottoUno(testo)) {
      d = testo[0] == '-' ? -0.0 : 0.0;  // too small to tell from zero, as JSON.parse reads it
    } else if (ec != std::errc() || fine != testo.data() + testo.size() || !std::isfinite(d)) {
      return false;
    }
    return conta() && metti(Valore(d));
  }
  bool testo(std::string s) override { return conta() && metti(Valore(std::move(s))); }
  bool apriOggetto() override { return conta() && apri(true); }
  bool apriLista() override { return conta() && apri(false); }
  bool chiave(std::string k) override {
    // Keys inside a skipped subtree are dropped together with their values.
    if (saltati_ == 0) pila_.back().chiave = std::move(k);
    return true;
  }
  bool chiudiOggetto() override { return chiudi(); }
  bool chiudiLista() override { return chiudi(); }

  Valore risultato() { return std::move(radice_); }

 private:
  struct Livello {
    bool oggetto = false;
    Valore::Lista lista;
    Valore::Membri membri;
    std::string chiave;
  };

  // Every value counts, also those nested too deep to be kept.
  bool conta() { return valori_++ < budget_; }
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
    // A container opened at kProfonditaMax is kept as a single null in its parent. Everything
    // inside it is counted but dropped, and saltati_ tracks its open levels so that the matching
    // closes are absorbed.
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
    // The finished level is moved out before popping, then placed into its parent, or becomes the
    // root when the stack is empty.
    Livello l = std::move(pila_.back());
    pila_.pop_back();
    return metti(l.oggetto ? Valore::oggetto(std::move(l.membri)) : Valore(std::move(l.lista)));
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
      // Exponent digits are clamped at 2^40 so that a long exponent cannot overflow.
      for (char c : x) esponente = std::min<std::int64_t>(esponente * 10 + (c - '0'), std::int64_t{1} << 40);
      if (meno) esponente = -esponente;
      n = n.substr(0, e);
    }
    // The power of ten of the first digit that is not zero.
    const auto punto = n.find('.');
    const std::string_view intera = n.substr(0, punto);
    std::int64_t ordine = 0;
    // For example, "0.00123e1" has order -3 from two leading zeros, and the exponent 1 brings it
    // to -2, below one. For "12.5e-2", order 1 minus 2 gives -1.
    if (intera != "0") {
      ordine = static_cast<std::int64_t>(intera.size()) - 1;
    } else {
      const std::string_view frazione =
          punto == std::string_view::npos ? std::string_view() : n.substr(punto + 1);
      const auto z = frazione.find_first_not_of('0');
      // If every digit is zero, the value is zero.
      if (z == std::string_view::npos) return true;
      ordine = -static_cast<std::int64_t>(z) - 1;
    }
    return ordine + esponente < 0;
  }

  std::vector<Livello> pila_;
  std::size_t saltati_ = 0;
  std::size_t valori_ = 0;
  const std::size_t budget_;
  Valore radice_;
};

}  // namespace

std::optional<Valore> valoreDaTestoJson(std::string testo, std::size_t limite, std::size_t valori) {
  // The size is checked before any parsing. An allocation failure while building also gives
  // nullopt.
  if (testo.size() > limite) return std::nullopt;
  try {
    Costruttore c(valori);
    if (!leggiEventiJson(testo, c)) return std::nullopt;
    return c.risultato();
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

const std::string& Argomenti::testo(std::size_t i) const {
  // The static empty string keeps the returned reference valid when the argument is missing or not
  // text.
  static const std::string vuoto;
  const Valore* v = at(i);
  return v && v->tipo() == Valore::Tipo::Testo ? v->testo() : vuoto;
}

// NaN gives 0, fractions truncate toward zero, and out-of-range values saturate. For example, 1e19
// gives the int64 maximum and -2.7 gives -2.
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
  // An empty object, or one without a text name, is no command. Arguments that are absent or not a
  // list leave Argomenti empty.
  if (body.tipo() != Valore::Tipo::Oggetto || body.membri().empty()) return std::nullopt;
  const Valore* name = body.membro("name");
  if (!name || name->tipo() != Valore::Tipo::Testo) return std::nullopt;
  const Valore* args = body.membro("args");
  Corpo c{name->testo(), Argomenti()};
  if (args && args->tipo() == Valore::Tipo::Lista) c.args = Argomenti(&args->lista());
  return c;
}

}  // namespace quibra
