#pragma once
// A JSON tree that keeps numbers as they were written and writes itself
// compact with sorted keys: the exact bytes of the preferences file.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quibra {

struct NodoJson {
  enum class Tipo { Nullo, Vero, Falso, Numero, Testo, Lista, Oggetto };
  Tipo tipo = Tipo::Nullo;
  std::string testo;  // a string's value, or a number's text as written
  std::vector<NodoJson> lista;
  std::map<std::string, NodoJson> oggetto;  // byte order of the UTF-8 keys
};

// Nesting deeper than this is treated as text that does not parse.
inline constexpr int kProfonditaMassima = 512;

// Strict JSON (one value, nothing after it); nullopt when it does not parse.
// A key given twice keeps its last value.
std::optional<NodoJson> leggiJson(std::string_view text);

// Compact, keys sorted by their UTF-8 bytes, "/" as "\/", non-ASCII as UTF-8.
std::string scriviJson(const NodoJson& n);

// s as a JSON string literal, quotes included. Bytes that are not UTF-8
// become U+FFFD so that the result is always valid JSON.
std::string stringaJson(std::string_view s, bool barraEscapata);

// The result file written when the self-test script fails:
// {"error": "<description>"} with the description as a proper JSON string.
std::string erroreScriptJson(std::string_view descrizione);

}  // namespace quibra
