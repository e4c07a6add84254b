/*
 * Chooses the interface language: a supported "quibra-lang" preference wins, else the first system
 * locale whose two-letter prefix is supported, else English. lingueSistema feeds GLib's ordered
 * names into linguaDa, linguaApp reads the preferences file afresh on each call, and L picks a
 * text variant for the chosen language.
 */
#include "app/lingua.h"

#include <glib.h>

#include "app/preferenze_host.h"
#include "base/file_atomico.h"

namespace quibra {

namespace {
bool supportata(std::string_view s) {
  for (const char* l : kLingue)
    if (s == l) return true;
  return false;
}
}  // namespace

std::string linguaDa(const std::optional<std::string>& prefsBytes, const std::vector<std::string>& sistema) {
  // A preference that is not one of the four codes, such as "es", or one that is not a string
  // falls through to the system list.
  if (auto s = preferenzaTesto(prefsBytes, "quibra-lang"); s && supportata(*s)) return *s;
  for (const auto& entry : sistema) {
    // Only the two-letter prefix counts: {"pt_BR", "fr_FR.UTF-8", "C"} gives "pt", which is
    // rejected, then "fr", which is returned. A shorter name like "C" is taken whole.
    std::string two = entry.substr(0, 2);
    if (supportata(two)) return two;
  }
  return "en";
}

std::vector<std::string> lingueSistema() {
  std::vector<std::string> out;
  for (const gchar* const* n = g_get_language_names(); n && *n; ++n) out.emplace_back(*n);
  return out;
}

std::string linguaApp(const std::filesystem::path& prefsFile) {
  return linguaDa(leggiFile(prefsFile), lingueSistema());
}

std::string L(std::string_view lang, std::string_view it, std::string_view en, std::string_view de,
              std::string_view fr) {
  if (lang == "it") return std::string(it);
  if (lang == "de") return std::string(de);
  if (lang == "fr") return std::string(fr);
  return std::string(en);
}

}  // namespace quibra
