/*
 * Decides between the light and dark variant, and splits a GTK theme string into its name and dark
 * flag, as plain functions of their inputs.
 */
#include "shell/scelta_tema.h"

#include <algorithm>
#include <cctype>

namespace quibra {

bool sceltaScuro(const std::optional<std::string>& preferenza, std::optional<unsigned> schemaDesktop,
                 bool temaDesktopScuro) {
  // The comparison is exact: "Dark" is no preference of its own.
  if (preferenza == "dark") return true;
  if (preferenza == "light") return false;
  // An explicit preference wins; then the portal's scheme, 1 dark or 2 light; 0, any other value
  // or nullopt falls back to the desktop theme.
  if (schemaDesktop == 1u) return true;
  if (schemaDesktop == 2u) return false;
  return temaDesktopScuro;
}

TemaGtk leggiTemaGtk(const std::string& testo) {
  TemaGtk t;
  std::string variante;
  const auto dueP = testo.find(':');
  t.nome = testo.substr(0, dueP);
  if (dueP != std::string::npos) variante = testo.substr(dueP + 1);
  auto minuscolo = [](std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
  };
  const std::string basso = minuscolo(t.nome);
  static const std::string kSuffisso = "-dark";
  // The strict size check keeps a theme named just "-dark" whole, while "Yaru-Dark" matches
  // case-insensitively and is trimmed to "Yaru".
  if (basso.size() > kSuffisso.size() && basso.ends_with(kSuffisso)) {
    t.nome.resize(t.nome.size() - kSuffisso.size());
    t.scuro = true;
  }
  if (minuscolo(variante) == "dark") t.scuro = true;
  return t;
}

}  // namespace quibra
