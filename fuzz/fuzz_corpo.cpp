// Arbitrary bytes as the JSON text of a message body, as the page sends it.
// Whatever they are, reading them must hold the bridge's promises: no crash,
// no nesting deeper than the bridge reads, and every string valid UTF-8 (an
// unpaired surrogate escape becomes U+FFFD, never broken bytes).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/utf8.h"
#include "bridge/messaggio.h"

using namespace quibra;

namespace {
void verifica(const Valore& v, std::size_t profondita) {
  switch (v.tipo()) {
    case Valore::Tipo::Testo:
      if (!utf8Valido(v.testo())) std::abort();
      break;
    case Valore::Tipo::Lista:
      if (profondita >= kProfonditaMax) std::abort();
      for (const auto& e : v.lista()) verifica(e, profondita + 1);
      break;
    case Valore::Tipo::Oggetto:
      if (profondita >= kProfonditaMax) std::abort();
      for (const auto& [k, e] : v.membri()) {
        if (!utf8Valido(k)) std::abort();
        verifica(e, profondita + 1);
      }
      break;
    default:
      break;
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string testo(reinterpret_cast<const char*>(data), size);
  if (auto v = valoreDaTestoJson(testo)) {
    verifica(*v, 0);
    (void)leggiCorpo(*v);
  }
  return 0;
}
