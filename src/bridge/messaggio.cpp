#include "bridge/messaggio.h"

#include <cmath>
#include <limits>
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
