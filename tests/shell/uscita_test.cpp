#include "shell/uscita.h"

#include <gtest/gtest.h>

namespace quibra {
namespace {

// A decided quit or a missing page ends at once, whatever else is open; then
// the alert that is up comes forward before a question under way is waited
// for; only with neither is the page asked.
TEST(Uscita, PassoSecondoLoStato) {
  struct Caso {
    StatoUscita stato;
    PassoUscita passo;
  };
  const Caso casi[] = {
      {{false, true, false, false}, PassoUscita::ChiediPagina},
      {{true, true, false, false}, PassoUscita::Termina},
      {{false, false, false, false}, PassoUscita::Termina},
      {{true, true, true, true}, PassoUscita::Termina},
      {{false, false, true, true}, PassoUscita::Termina},
      {{false, true, true, false}, PassoUscita::MostraAvviso},
      {{false, true, true, true}, PassoUscita::MostraAvviso},
      {{false, true, false, true}, PassoUscita::Attendi},
  };
  for (const auto& c : casi)
    EXPECT_EQ(passoUscita(c.stato), c.passo)
        << c.stato.confermata << c.stato.vista << c.stato.avvisoAperto << c.stato.domandaInCorso;
}

}  // namespace
}  // namespace quibra
