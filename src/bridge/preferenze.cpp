// Preferences store: prefs_load, prefs_save, prefs_merge.
#include "base/file_atomico.h"
#include "base/json_ordinato.h"
#include "base/unicode.h"
#include "bridge/bridge.h"

namespace quibra {

namespace fs = std::filesystem;

namespace {
// Makes the file's folder first, so a first save into a missing folder can succeed; the first
// error is returned, and nothing is written when the folder cannot be made.
Errore scriviPreferenze(const fs::path& file, std::string_view testo) {
  if (auto err = creaCartella(file.parent_path())) return err;
  return scriviAtomico(file, testo);
}
}  // namespace

void Bridge::prefsLoad(const Argomenti&, Rispondi& r) {
  auto testo = leggiFile(luoghi().prefsFile);
  // A missing or unreadable file, or one that is not UTF-8, gives the empty reply rather than an
  // error.
  if (!testo || !utf8Valido(*testo)) return r(Risposta::vuota());
  r(Risposta::diTesto(std::move(*testo)));
}

void Bridge::prefsSave(const Argomenti& a, Rispondi& r) {
  // The text is stored as given, without checking it as JSON; the theme is refreshed only after a
  // successful write.
  if (auto err = scriviPreferenze(luoghi().prefsFile, a.testo(0))) return r(Risposta::conErrore(*err));
  desktop_.refreshTheme();
  r(Risposta::vero());
}

void Bridge::prefsMerge(const Argomenti& a, Rispondi& r) {
  auto modifiche = leggiJson(a.testo(0));
  // Only an object of changes is applied; anything else answers "json" and leaves the file
  // untouched.
  if (!modifiche || modifiche->tipo != NodoJson::Tipo::Oggetto) return r(Risposta::conErrore("json"));

  // A missing, damaged or non-object file counts as no preferences.
  NodoJson prefs;
  prefs.tipo = NodoJson::Tipo::Oggetto;
  if (auto testo = leggiFile(luoghi().prefsFile)) {
    if (auto attuali = leggiJson(*testo); attuali && attuali->tipo == NodoJson::Tipo::Oggetto)
      prefs = std::move(*attuali);
  }

  // A null change removes its key, a string sets it, and other kinds are ignored: changes
  // {"a":null,"b":"x","c":1} over {"a":"1"} leave {"b":"x"}.
  for (auto& [chiave, valore] : modifiche->oggetto) {
    if (valore.tipo == NodoJson::Tipo::Nullo)
      prefs.oggetto.erase(chiave);
    else if (valore.tipo == NodoJson::Tipo::Testo)
      prefs.oggetto.insert_or_assign(chiave, std::move(valore));
  }

  if (auto err = scriviPreferenze(luoghi().prefsFile, scriviJson(prefs))) return r(Risposta::conErrore(*err));
  desktop_.refreshTheme();
  r(Risposta::vero());
}

}  // namespace quibra
