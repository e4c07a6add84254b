// External links: open_url opens only the addresses sitePage builds.
#include "app/sito.h"
#include "bridge/bridge.h"
#include "bridge/sistema.h"

namespace quibra {

void Bridge::openUrl(const Argomenti& a, Rispondi& r) {
  if (auto indirizzo = sitePage(impostazioni_.siteBase, a.testo(0), a.testo(1), impostazioni_.uiLang());
      indirizzo && uriValido(*indirizzo))
    desktop_.openURI(*indirizzo);
  r(Risposta::vero());
}

}  // namespace quibra
