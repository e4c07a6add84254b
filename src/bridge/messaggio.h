#pragma once
// What arrives from the page over the bridge, independent of WebKit: a value
// tree that the shell fills from the body's JSON text (tests from JSON too),
// the parsed body { name, args } and the two argument rules every command uses.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace quibra {

class Valore {
 public:
  using Lista = std::vector<Valore>;
  using Membri = std::vector<std::pair<std::string, Valore>>;
  enum class Tipo { Nullo, Booleano, Numero, Testo, Lista, Oggetto };

  Valore() = default;  // null or undefined
  Valore(std::nullptr_t) {}
  Valore(bool b) : v_(b) {}
  template <std::integral I>
  requires(!std::same_as<I, bool>) Valore(I n) : v_(static_cast<double>(n)) {}
  template <std::floating_point F>
  Valore(F n) : v_(static_cast<double>(n)) {}
  Valore(std::string s) : v_(std::move(s)) {}
  Valore(const char* s) : v_(std::string(s)) {}
  Valore(std::string_view s) : v_(std::string(s)) {}
  Valore(Lista l) : v_(std::move(l)) {}
  static Valore oggetto(Membri m = {}) {
    Valore v;
    v.v_ = std::move(m);
    return v;
  }

  Tipo tipo() const { return static_cast<Tipo>(v_.index()); }
  bool booleano() const { return std::get<bool>(v_); }
  double numero() const { return std::get<double>(v_); }
  const std::string& testo() const { return std::get<std::string>(v_); }
  const Lista& lista() const { return std::get<Lista>(v_); }
  const Membri& membri() const { return std::get<Membri>(v_); }
  // First member with that key, or null when absent or not an object.
  const Valore* membro(std::string_view key) const;

 private:
  std::variant<std::monostate, bool, double, std::string, Lista, Membri> v_;
};

// A message body is one value.
using Messaggio = Valore;

// The JSON value as a message value (for tests and tools).
Valore valoreDaJson(const nlohmann::json& j);

// The longest body, as JSON text, that the bridge reads: far above the web
// application's chunks (4 MiB, 5.6 MB as Base64), far below what would strain
// the host's memory.
inline constexpr std::size_t kMaxCorpoJson = std::size_t{64} << 20;
// Containers nested deeper than this read as null: no command looks that
// deep, and nothing a page sends can exhaust the stack.
inline constexpr std::size_t kProfonditaMax = 32;
// The most values a body may hold: the body itself, every element and every
// member's value count one each, also those nested too deep to be kept. No
// command reads more than a handful; past this a body is refused at once, so
// that a long array of small values never costs a tree many times its text.
inline constexpr std::size_t kMaxValoriCorpo = 10000;

// The page script sends each body already as JSON text, the one member of
// an object under this key: WebKit then carries a single string instead of
// converting the body value by value. A body posted directly by the page is
// serialized by the host with the same function (serializzatoreCorpoJS, in
// script_pagina.h).
inline constexpr char kChiaveCorpoJson[] = "__quibraCorpo";

// A message body from its JSON text (UTF-8), in time linear in its length.
// Strings arrive whole, U+0000 included; an escaped unpaired surrogate
// becomes U+FFFD, as a UTF-8 encoder writes it; a number too small to be
// told from zero reads as zero of its sign, as the page's JSON.parse reads
// it. nullopt when the text is longer than `limite`, holds more than
// `valori` values, is not exactly one JSON value, or memory runs out: the
// bridge answers "bad message".
std::optional<Valore> valoreDaTestoJson(std::string testo, std::size_t limite = kMaxCorpoJson,
                                        std::size_t valori = kMaxValoriCorpo);

// Positional arguments with the lenient reading rules: a missing or mistyped
// argument reads as "" or 0, never as an error.
class Argomenti {
 public:
  Argomenti() = default;
  explicit Argomenti(const Valore::Lista* lista) : lista_(lista) {}
  std::size_t size() const { return lista_ ? lista_->size() : 0; }
  const Valore* at(std::size_t i) const { return lista_ && i < lista_->size() ? &(*lista_)[i] : nullptr; }
  // The element if it is a string, else "".
  const std::string& testo(std::size_t i) const;
  // The element if it is a number, truncated toward zero and clamped to the
  // 64-bit range (NaN reads as 0); else 0.
  std::int64_t intero(std::size_t i) const;

 private:
  const Valore::Lista* lista_ = nullptr;
};

// A number as an integer argument: truncated toward zero, clamped, NaN -> 0.
std::int64_t interoDa(double d);

struct Corpo {
  std::string_view name;
  Argomenti args;
};

// Refers into the body, which must outlive it.
// nullopt when the body is not an object with at least one member or its
// "name" is missing or not a string ("bad message").
std::optional<Corpo> leggiCorpo(const Messaggio& body);

}  // namespace quibra
