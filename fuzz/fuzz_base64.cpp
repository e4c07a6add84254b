// Strict Base64, as save_chunk decodes the page's chunks. The input is taken
// both as text to decode and as bytes to encode.
//
// Asserted: a text decodes exactly when it is strict Base64 (checked here by
// a plain reading of the rule); a decoded text has the length its padding
// says and encodes back to itself, up to the unused low bits of its last
// character; the decoder never writes past base64DecodedMax (the buffer is
// exactly that long); any bytes encode and decode back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "base/base64.h"

using namespace quibra;

namespace {

constexpr std::string_view kAlfabeto = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Length a multiple of 4; only the alphabet, except one or two "=" that end it.
bool rigoroso(std::string_view t) {
  if (t.size() % 4 != 0) return false;
  std::size_t pad = 0;
  while (pad < 2 && pad < t.size() && t[t.size() - 1 - pad] == '=') ++pad;
  for (std::size_t i = 0; i + pad < t.size(); ++i)
    if (kAlfabeto.find(t[i]) == std::string_view::npos) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view testo(reinterpret_cast<const char*>(data), size);
  const std::size_t max = base64DecodedMax(size);
  auto out = std::make_unique<unsigned char[]>(max);
  auto n = base64Decode(testo, out.get());
  if (n.has_value() != rigoroso(testo)) std::abort();
  if (n) {
    const std::size_t pad = size == 0 ? 0 : (testo.back() == '=') + (size > 1 && testo[size - 2] == '=');
    if (*n != max - pad) std::abort();
    std::string di = base64Encode(out.get(), *n);
    if (di.size() != size) std::abort();
    // Only the character before the padding may differ, in its unused bits.
    const std::size_t ultimo = size - pad - 1;
    for (std::size_t i = 0; i < size; ++i) {
      if (di[i] == testo[i]) continue;
      if (pad == 0 || i != ultimo) std::abort();
      const auto a = kAlfabeto.find(di[i]), b = kAlfabeto.find(testo[i]);
      const unsigned maschera = pad == 1 ? 0x3C : 0x30;  // bits that carry data
      if ((a & maschera) != (b & maschera)) std::abort();
    }
  }

  std::string codificato = base64Encode(data, size);
  if (codificato.size() != base64EncodedSize(size)) std::abort();
  auto indietro = std::make_unique<unsigned char[]>(base64DecodedMax(codificato.size()));
  auto m = base64Decode(codificato, indietro.get());
  if (!m || *m != size || (size && std::memcmp(indietro.get(), data, size) != 0)) std::abort();
  return 0;
}
