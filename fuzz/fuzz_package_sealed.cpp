// The package reader behind the seal. The input is an index text and entry
// records, split at every kSeparatore: the first piece is the index text, the
// others are raw DEFLATE streams. Each record is sealed, in order, under the
// next name of the index (in the reader's sorted order) and laid end to end
// in the body (records beyond the names go in unsealed, as gaps); the index
// text is sealed as it is. The package is framed exactly as the writer frames
// it, so every check after authentication runs on fuzzed offsets, lengths,
// names and streams.
//
// What the reader promises, asserted here: it opens when the index is an
// object of arrays of integers and only when it is an object of arrays of
// numbers; it names exactly the index's members; an entry reads only when its
// index member is exactly [offset, length] of the box sealed under that name,
// and then whole (what one inflate of the record into a large buffer gives,
// where the reader grows its buffer step by step), never in part. Reads
// outside the body are caught by AddressSanitizer: the body is the tail of an
// allocation of exactly the package's size.
#include <libdeflate.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "chiave_fuzz.h"
#include "package/pacco.h"
#include "package/sigillo.h"

using namespace quibra;
using json = nlohmann::json;

namespace {

constexpr std::string_view kSeparatore{"\n\0QB\0\n", 6};

// Far above what a record of libFuzzer's largest input can inflate to.
constexpr std::size_t kMaxGonfiato = std::size_t{64} << 20;

std::vector<std::string_view> dividi(std::string_view s) {
  std::vector<std::string_view> pezzi;
  for (;;) {
    auto p = s.find(kSeparatore);
    if (p == std::string_view::npos) break;
    pezzi.push_back(s.substr(0, p));
    s.remove_prefix(p + kSeparatore.size());
  }
  pezzi.push_back(s);
  return pezzi;
}

std::span<const unsigned char> byte(std::string_view s) {
  return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}

// The oracle for a record: libdeflate's one-shot inflate into a large buffer.
std::optional<std::vector<unsigned char>> gonfiaRecord(std::string_view r) {
  static libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  static std::vector<unsigned char> buf(kMaxGonfiato);
  std::size_t n = 0;
  if (libdeflate_deflate_decompress(d, r.data(), r.size(), buf.data(), buf.size(), &n) != LIBDEFLATE_SUCCESS)
    return std::nullopt;
  return std::vector<unsigned char>(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(n));
}

bool tuttiNumeri(const json& v, bool soloInteri) {
  if (!v.is_array()) return false;
  return std::all_of(v.begin(), v.end(),
                     [&](const json& e) { return soloInteri ? e.is_number_integer() : e.is_number(); });
}

// Whether the member is exactly the two numbers offset and length.
bool indica(const json& v, std::size_t offset, std::size_t length) {
  return v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number() &&
         v[0].get<double>() == static_cast<double>(offset) &&
         v[1].get<double>() == static_cast<double>(length);
}

struct Scatola {
  std::size_t offset = 0, length = 0;
  std::string_view record;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto pezzi = dividi({reinterpret_cast<const char*>(data), size});
  const std::string_view indice = pezzi[0];
  // The index as the reader will see it (nlohmann: keys sorted, last duplicate kept).
  json j = json::parse(indice.begin(), indice.end(), nullptr, false);
  std::vector<std::string> nomi;
  if (j.is_object())
    for (auto& [k, _] : j.items()) nomi.push_back(k);

  // The body: record i sealed under name i. Records beyond the names go in
  // unsealed, as a gap that no member can read.
  Bytes corpo;
  std::map<std::string, Scatola, std::less<>> scatole;
  for (std::size_t i = 1; i < pezzi.size(); ++i) {
    if (i - 1 >= nomi.size()) {
      corpo.insert(corpo.end(), pezzi[i].begin(), pezzi[i].end());
      continue;
    }
    Bytes box = sigillaScatola(fuzz::kChiave, byte(pezzi[i]), nomi[i - 1]);
    scatole[nomi[i - 1]] = {corpo.size(), box.size(), pezzi[i]};
    corpo.insert(corpo.end(), box.begin(), box.end());
  }

  // Framed as the writer frames a package.
  Bytes sigillato = sigillaScatola(fuzz::kChiave, byte(indice), kIndexLabel);
  Bytes file(kPaccoMagic.begin(), kPaccoMagic.end());
  const auto L = static_cast<std::uint32_t>(sigillato.size());
  for (int s = 24; s >= 0; s -= 8) file.push_back(static_cast<unsigned char>(L >> s));
  file.insert(file.end(), sigillato.begin(), sigillato.end());
  file.insert(file.end(), corpo.begin(), corpo.end());

  auto p = PaccoSigillato::apriBytes(file, fuzz::kChiave);

  // An empty plaintext is no box; otherwise the opening follows the index alone.
  const bool tuttiInteri =
      !indice.empty() && j.is_object() &&
      std::all_of(j.begin(), j.end(), [](const json& v) { return tuttiNumeri(v, true); });
  const bool tuttiNumerici =
      !indice.empty() && j.is_object() &&
      std::all_of(j.begin(), j.end(), [](const json& v) { return tuttiNumeri(v, false); });
  if (tuttiInteri && !p) std::abort();
  if (p && !tuttiNumerici) std::abort();
  if (!p) return 0;

  if (p->nomi() != nomi) std::abort();
  for (const auto& nome : nomi) {
    auto letto = p->leggi(nome);
    auto s = scatole.find(nome);
    if (s == scatole.end() || !indica(j.at(nome), s->second.offset, s->second.length)) {
      // Any other range is not the box sealed under this name.
      if (letto) std::abort();
      continue;
    }
    auto atteso = gonfiaRecord(s->second.record);
    if (letto.has_value() != atteso.has_value()) std::abort();
    if (letto && !std::equal(letto->begin(), letto->end(), atteso->begin(), atteso->end())) std::abort();
  }
  // Names are exact: a leading "/" or a name not in the index reads absent.
  for (const auto& nome : nomi)
    if (std::find(nomi.begin(), nomi.end(), "/" + nome) == nomi.end() && p->leggi("/" + nome)) std::abort();
  return 0;
}
