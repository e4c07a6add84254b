#pragma once
// The one reply a bridge message gets: the empty reply, an error text, or a
// value of one of the kinds the page contract allows (a string; true; an
// object of strings; an array of objects of strings and numbers).
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace quibra {

class Risposta {
 public:
  using Campo = std::variant<std::string, std::int64_t, double>;
  using Elemento = std::vector<std::pair<std::string, Campo>>;  // members in order
  using Stringhe = std::vector<std::pair<std::string, std::string>>;
  enum class Tipo { Vuota, Errore, Testo, Vero, Oggetto, Lista };

  static Risposta vuota() { return Risposta(); }
  static Risposta conErrore(std::string testo) { return Risposta(Tipo::Errore, std::move(testo)); }
  static Risposta diTesto(std::string testo) { return Risposta(Tipo::Testo, std::move(testo)); }
  static Risposta vero() { return Risposta(Tipo::Vero, std::string()); }
  static Risposta diOggetto(Stringhe membri) {
    Risposta r;
    r.v_ = std::move(membri);
    return r;
  }
  static Risposta diLista(std::vector<Elemento> elementi) {
    Risposta r;
    r.v_ = std::move(elementi);
    return r;
  }

  Tipo tipo() const;
  bool eErrore() const { return tipo() == Tipo::Errore; }
  // The error text or the string value ("" for the other kinds).
  const std::string& testo() const;
  const Stringhe& oggetto() const { return std::get<Stringhe>(v_); }
  const std::vector<Elemento>& lista() const { return std::get<std::vector<Elemento>>(v_); }
  // Moves the string value or error text out (large archive reads).
  std::string prendiTesto() { return std::move(std::get<1>(v_)); }

  // The value as JSON text: "true", a quoted string, an object or an array.
  // Empty text for the empty reply and for an error (neither is a value).
  std::string json() const;

  bool operator==(const Risposta&) const = default;

 private:
  Risposta() = default;
  Risposta(Tipo t, std::string s) : errore_(t == Tipo::Errore), vero_(t == Tipo::Vero) {
    if (t != Tipo::Vero) v_ = std::move(s);
  }
  bool errore_ = false;
  bool vero_ = false;
  std::variant<std::monostate, std::string, Stringhe, std::vector<Elemento>> v_;
};

}  // namespace quibra
