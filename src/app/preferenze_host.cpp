/*
 * Extracts one string-valued member from preferences given as JSON text; the path overload reads
 * the file on each call and delegates to the text overload.
 */
#include "app/preferenze_host.h"

#include "base/file_atomico.h"
#include "base/json_ordinato.h"

namespace quibra {

std::optional<std::string> preferenzaTesto(const std::optional<std::string>& text, std::string_view key) {
  if (!text) return std::nullopt;
  auto j = leggiJson(*text);
  // Unreadable text, a parse failure or a top level that is not an object all give nullopt, so
  // callers fall back to defaults.
  if (!j || j->tipo != NodoJson::Tipo::Oggetto) return std::nullopt;
  auto it = j->oggetto.find(std::string(key));
  if (it == j->oggetto.end() || it->second.tipo != NodoJson::Tipo::Testo) return std::nullopt;
  return it->second.testo;
}

std::optional<std::string> preferenzaTesto(const std::filesystem::path& prefsFile, std::string_view key) {
  return preferenzaTesto(leggiFile(prefsFile), key);
}

}  // namespace quibra
