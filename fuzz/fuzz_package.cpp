// Arbitrary bytes to the package opener: the header, the index length and the
// seal checks. Almost every input fails authentication, so what lies behind
// the seal is fuzzed by fuzz_package_sealed; the seed is a real package under
// the fixed key, so the successful open is in the corpus too.
#include <cstddef>
#include <cstdint>

#include "chiave_fuzz.h"
#include "package/pacco.h"

using namespace quibra;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto p = PaccoSigillato::apriBytes(std::span(data, size), fuzz::kChiave);
  if (!p) return 0;
  for (const auto& n : p->nomi()) (void)p->leggi(n);
  (void)p->leggi("");
  (void)p->leggi("/index.html");
  return 0;
}
