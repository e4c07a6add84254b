// Arbitrary bytes to the package opener; every name of whatever opens is read.
// The key is fixed so that the fuzzer can also find authentic-looking inputs
// from the seed made below (a real package under the same key).
#include <cstddef>
#include <cstdint>

#include "package/pacco.h"

using namespace quibra;

namespace {
const PackageKey kKey = [] {
  PackageKey k{};
  for (std::size_t i = 0; i < k.size(); ++i) k[i] = static_cast<unsigned char>(i * 13 + 1);
  return k;
}();
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto p = PaccoSigillato::apriBytes(std::span(data, size), kKey);
  if (!p) return 0;
  for (const auto& n : p->nomi()) (void)p->leggi(n);
  (void)p->leggi("");
  (void)p->leggi("/index.html");
  return 0;
}
