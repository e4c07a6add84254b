#pragma once
// The shell's own texts (menus and alerts) in the four interface languages,
// each written once here.
#include <string>
#include <string_view>

namespace quibra {

enum class Testo {
  // The menu bar.
  InformazioniSu,
  Nascondi,
  Esci,
  MenuModifica,
  Annulla,
  Ripristina,
  Taglia,
  Copia,
  Incolla,
  SelezionaTutto,
  MenuFinestra,
  Contrai,
  Ridimensiona,
  Chiudi,
  // The launch alerts.
  ContenutoDanneggiato,
  ScaricaDiNuovo,
  NonParte,
  // Quitting while the page runs a job (also the logout inhibition's reason).
  LavoroInCorso,
  LavoroPerso,
  ContinuaLavoro,
  ChiudiLoStesso,
  // Opened files over the size limit.
  FileTroppoGrande,
  FileTroppoGrandi,
  LimiteDimensione,
  Numero  // not a text: how many there are
};

// The text in the interface language `lang`; English for any other value.
[[nodiscard]] std::string testo(Testo t, std::string_view lang);

}  // namespace quibra
