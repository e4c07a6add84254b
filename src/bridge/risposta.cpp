/*
 * Reads a reply's kind from the alternative its variant holds, with the true and error flags
 * deciding first, and writes its value as JSON text, keeping members in order.
 */
#include "bridge/risposta.h"

#include <nlohmann/json.hpp>

namespace quibra {

Risposta::Tipo Risposta::tipo() const {
  // The true reply holds no value, so without this check it would read as empty.
  if (vero_) return Tipo::Vero;
  switch (v_.index()) {
    case 1:
      return errore_ ? Tipo::Errore : Tipo::Testo;
    case 2:
      return Tipo::Oggetto;
    case 3:
      return Tipo::Lista;
    default:
      return Tipo::Vuota;
  }
}

const std::string& Risposta::testo() const {
  static const std::string vuoto;
  // The static empty string keeps the returned reference valid for every kind.
  return v_.index() == 1 ? std::get<1>(v_) : vuoto;
}

std::string Risposta::json() const {
  // ordered_json keeps the members in the order the command gave them.
  using J = nlohmann::ordered_json;
  switch (tipo()) {
    case Tipo::Vero:
      return "true";
    case Tipo::Testo:
      // Invalid UTF-8 becomes U+FFFD instead of making dump throw.
      return J(testo()).dump(-1, ' ', false, J::error_handler_t::replace);
    case Tipo::Oggetto: {
      J o = J::object();
      for (const auto& [k, v] : oggetto()) o[k] = v;
      return o.dump(-1, ' ', false, J::error_handler_t::replace);
    }
    case Tipo::Lista: {
      J a = J::array();
      for (const auto& e : lista()) {
        J o = J::object();
        // Integers and doubles stay JSON numbers.
        for (const auto& campo : e) std::visit([&](const auto& x) { o[campo.first] = x; }, campo.second);
        a.push_back(std::move(o));
      }
      return a.dump(-1, ' ', false, J::error_handler_t::replace);
    }
    default:
      return std::string();
  }
}

}  // namespace quibra
