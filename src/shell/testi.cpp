/*
 * Holds every shell text in Italian, English, German and French in one table indexed by the Testo
 * value, and lets L pick the language. A compile-time check keeps each row at the index of its
 * enumerator, so the lookup by index returns the right row.
 */
#include "shell/testi.h"

#include <array>

#include "app/lingua.h"

namespace quibra {

namespace {
// One row: the enumerator it belongs to, used only by the order check, and the four translations
// as views of string literals, which last for the whole program.
struct Varianti {
  Testo testo;
  std::string_view it, en, de, fr;
};

// In the order of the enumeration, which the test checks.
constexpr std::array<Varianti, static_cast<std::size_t>(Testo::Numero)> kTesti{{
    {Testo::InformazioniSu, "Informazioni su quibra", "About quibra", "Über quibra", "À propos de quibra"},
    {Testo::Nascondi, "Nascondi quibra", "Hide quibra", "quibra ausblenden", "Masquer quibra"},
    {Testo::Esci, "Esci da quibra", "Quit quibra", "quibra beenden", "Quitter quibra"},
    {Testo::MenuModifica, "Modifica", "Edit", "Bearbeiten", "Édition"},
    {Testo::Annulla, "Annulla", "Undo", "Widerrufen", "Annuler"},
    {Testo::Ripristina, "Ripristina", "Redo", "Wiederholen", "Rétablir"},
    {Testo::Taglia, "Taglia", "Cut", "Ausschneiden", "Couper"},
    {Testo::Copia, "Copia", "Copy", "Kopieren", "Copier"},
    {Testo::Incolla, "Incolla", "Paste", "Einsetzen", "Coller"},
    {Testo::SelezionaTutto, "Seleziona tutto", "Select All", "Alles auswählen", "Tout sélectionner"},
    {Testo::MenuFinestra, "Finestra", "Window", "Fenster", "Fenêtre"},
    {Testo::Contrai, "Contrai", "Minimise", "Minimieren", "Minimiser"},
    {Testo::Ridimensiona, "Ridimensiona", "Zoom", "Zoomen", "Réduire/agrandir"},
    {Testo::Chiudi, "Chiudi", "Close", "Schliessen", "Fermer"},
    {Testo::ContenutoDanneggiato, "Il contenuto di quibra è danneggiato", "The content of quibra is damaged",
     "Der Inhalt von quibra ist beschädigt", "Le contenu de quibra est endommagé"},
    {Testo::ScaricaDiNuovo, "quibra non si aprirà. Scaricalo di nuovo dal sito di quibra.",
     "quibra will not open. Please download it again from the quibra website.",
     "quibra wird nicht geöffnet. Bitte laden Sie es erneut von der quibra-Website herunter.",
     "quibra ne s’ouvrira pas. Veuillez le télécharger à nouveau depuis le site de quibra."},
    {Testo::NonParte, "quibra non riesce a partire", "quibra cannot start", "quibra kann nicht starten",
     "quibra ne peut pas démarrer"},
    {Testo::LavoroInCorso, "Un lavoro è in corso", "A job is in progress", "Eine Aufgabe läuft gerade",
     "Un travail est en cours"},
    {Testo::LavoroPerso, "Se chiudi quibra adesso, il lavoro si interrompe e il risultato va perso.",
     "If you close quibra now, the job stops and the result is lost.",
     "Wenn Sie quibra jetzt schliessen, wird die Aufgabe abgebrochen und das Ergebnis geht verloren.",
     "Si vous fermez quibra maintenant, le travail s’arrête et le résultat est perdu."},
    {Testo::ContinuaLavoro, "Continua il lavoro", "Keep working", "Weiterarbeiten", "Continuer le travail"},
    {Testo::ChiudiLoStesso, "Chiudi lo stesso", "Close anyway", "Trotzdem schliessen", "Fermer quand même"},
    {Testo::FileTroppoGrande, "Il file è troppo grande da aprire", "The file is too large to open",
     "Die Datei ist zu groß zum Öffnen", "Le fichier est trop volumineux pour être ouvert"},
    {Testo::FileTroppoGrandi, "I file sono troppo grandi da aprire", "The files are too large to open",
     "Die Dateien sind zu groß zum Öffnen", "Les fichiers sont trop volumineux pour être ouverts"},
    {Testo::LimiteDimensione, "quibra apre file fino a 1 GiB.", "quibra opens files of up to 1 GiB.",
     "quibra öffnet Dateien bis 1 GiB.", "quibra ouvre les fichiers jusqu’à 1 Gio."},
}};

// Walks the table at compile time; a row out of place fails, and so does a missing one, since it
// leaves a value-initialised row at the end whose testo is InformazioniSu, index 0.
constexpr bool inOrdine() {
  for (std::size_t i = 0; i < kTesti.size(); ++i)
    if (static_cast<std::size_t>(kTesti[i].testo) != i) return false;
  return true;
}
// Breaks the build rather than letting testo return another message.
static_assert(inOrdine(), "kTesti follows the order of Testo");
}  // namespace

std::string testo(Testo t, std::string_view lang) {
  // at() throws std::out_of_range for Testo::Numero, or any value outside the table, instead of
  // reading past its end.
  const Varianti& v = kTesti.at(static_cast<std::size_t>(t));
  // The chosen text is returned as an owned std::string, so the caller holds nothing that points
  // into the table.
  return L(lang, v.it, v.en, v.de, v.fr);
}

}  // namespace quibra
