// Arbitrary bytes as the JSON text of a message body, as the page sends it.
// Whatever they are, reading them must hold the bridge's promises: no crash,
// no nesting deeper than the bridge reads, every string valid UTF-8 (an
// unpaired surrogate escape becomes U+FFFD, never broken bytes), and the
// budget of values exact: a body read with a budget of as many values as its
// tree holds is read again, with one less it is refused.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/utf8.h"
#include "bridge/messaggio.h"

using namespace quibra;

namespace {
// Counts the tree's values; `tagliato` when a null sits where nesting is cut,
// which may stand for a container whose values were counted but not kept.
void verifica(const Valore& v, std::size_t profondita, std::size_t& valori, bool& tagliato) {
  ++valori;
  switch (v.tipo()) {
    case Valore::Tipo::Testo:
      if (!utf8Valido(v.testo())) std::abort();
      break;
    case Valore::Tipo::Lista:
      if (profondita >= kProfonditaMax) std::abort();
      for (const auto& e : v.lista()) verifica(e, profondita + 1, valori, tagliato);
      break;
    case Valore::Tipo::Oggetto:
      if (profondita >= kProfonditaMax) std::abort();
      for (const auto& [k, e] : v.membri()) {
        if (!utf8Valido(k)) std::abort();
        verifica(e, profondita + 1, valori, tagliato);
      }
      break;
    case Valore::Tipo::Nullo:
      if (profondita == kProfonditaMax) tagliato = true;
      break;
    default:
      break;
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string testo(reinterpret_cast<const char*>(data), size);
  if (auto v = valoreDaTestoJson(testo)) {
    std::size_t valori = 0;
    bool tagliato = false;
    verifica(*v, 0, valori, tagliato);
    (void)leggiCorpo(*v);
    if (valori > kMaxValoriCorpo) std::abort();
    if (valoreDaTestoJson(testo, kMaxCorpoJson, valori - 1)) std::abort();
    if (!tagliato && !valoreDaTestoJson(testo, kMaxCorpoJson, valori)) std::abort();
  }
  return 0;
}
