// Bridge throughput: a 256 MB document sent as 4 MB Base64 chunks through
// save_chunk, read back through archive_read in 4 MB slices, and the peak
// memory of a pending save of that size (printed before the benchmarks).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "base/base64.h"
#include "bridge/bridge.h"
#include "desktop_vuoto.h"

namespace {

namespace fs = std::filesystem;
using namespace quibra;

// One MB is 1,048,576 bytes, so the document is 268,435,456 bytes and each piece 4,194,304 bytes.
constexpr std::size_t kMB = 1 << 20;
constexpr std::size_t kDocumento = 256 * kMB;
constexpr std::size_t kPezzo = 4 * kMB;
// 256 / 4 gives 64 pieces with no remainder, so every benchmark iteration sends 64 save_chunk or
// 64 archive_read messages that together cover the document exactly.
constexpr std::size_t kPezzi = kDocumento / kPezzo;

// Sends one message and returns the text of its reply; out starts empty and is only set inside the
// callback, so a reply not delivered during ricevi yields the empty string.
std::string chiama(Bridge& b, const Messaggio& m) {
  std::string out;
  b.ricevi(m, [&](Risposta r) { out = r.testo(); });
  return out;
}

// Built once, on the first call, from 4 MB of bytes drawn from a generator seeded with 1, so every
// benchmark sends the same text and the encoding cost stays out of all timed loops. Base64 turns
// each 3 bytes into 4 characters, so 4,194,304 bytes give 5,592,408 characters, about 5.3 MB.
const std::string& testoPezzo() {
  static const std::string t = [] {
    std::vector<unsigned char> d(kPezzo);
    std::mt19937_64 g(1);
    for (auto& x : d) x = static_cast<unsigned char>(g());
    return base64Encode(d.data(), d.size());
  }();
  return t;
}

// Created once per process: mkdtemp fills in the XXXXXX of the buffer in place and makes the
// folder. Every call returns the same path, so the archive file survives between benchmark runs
// until main removes the tree.
fs::path cartella() {
  static const fs::path d = [] {
    char t[] = "/tmp/quibra-bench-bridge-XXXXXX";
    return fs::path(::mkdtemp(t));
  }();
  return d;
}

// rfind with position 0 tests only for a prefix. strtol skips the spaces after the field name and
// stops at the unit, so the result is in kB. Returns -1 when no line carries the field.
long kbDa(const char* campo) {
  std::ifstream f("/proc/self/status");
  std::string riga;
  while (std::getline(f, riga))
    if (riga.rfind(campo, 0) == 0) return std::strtol(riga.c_str() + std::strlen(campo), nullptr, 10);
  return -1;
}

// Peak resident memory of one pending 256 MB save, above the baseline taken
// with the chunk message already built.
void misuraPicco() {
  DesktopVuoto desk;
  Bridge bridge(desk, impostazioniDa({}));
  std::string id = chiama(bridge, messaggio("save_begin", {"big.pdf"}));
  // The message, with its 5.3 MB of text, is built before the baseline is read, so its memory
  // counts in the baseline and not in the figure above it.
  Messaggio pezzo = messaggio("save_chunk", {id, testoPezzo()});
  { std::ofstream("/proc/self/clear_refs") << "5"; }  // resets VmHWM
  long base = kbDa("VmRSS:");
  // All 64 pieces go into the one pending save, and VmHWM is read before save_finish. With the
  // cancelled panel of DesktopVuoto the finish drops the save unwritten.
  for (std::size_t i = 0; i < kPezzi; ++i) chiama(bridge, pezzo);
  long picco = kbDa("VmHWM:");
  chiama(bridge, messaggio("save_finish", {id}));
  // Both readings are in kB, so dividing the difference by 1024 gives MB.
  double sopra = (picco - base) / 1024.0;
  std::printf(
      "pending save of %zu MB: baseline %.1f MB, peak %.1f MB, above baseline %.1f MB "
      "(document %zu MB + chunk %.1f MB decoded / %.1f MB text)\n",
      kDocumento / kMB, base / 1024.0, picco / 1024.0, sopra, kDocumento / kMB, kPezzo / double(kMB),
      testoPezzo().size() / double(kMB));
}

// Each iteration starts a fresh save; opening it and building its messages are untimed, while the
// 64 chunks and the finish are timed.
void BM_SaveChunk256MB(benchmark::State& state) {
  DesktopVuoto desk;
  Bridge bridge(desk, impostazioniDa({}));
  for (auto _ : state) {
    state.PauseTiming();
    std::string id = chiama(bridge, messaggio("save_begin", {"big.pdf"}));
    Messaggio pezzo = messaggio("save_chunk", {id, testoPezzo()});
    Messaggio fine = messaggio("save_finish", {id});
    state.ResumeTiming();
    for (std::size_t i = 0; i < kPezzi; ++i)
      if (chiama(bridge, pezzo) != "") state.SkipWithError("chunk refused");
    chiama(bridge, fine);
  }
  // Bytes processed are the decoded document, 256 MB per iteration. The base64_in counter instead
  // counts the text sent: 64 × 5,592,408 = 357,914,112 characters per iteration.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kDocumento));
  state.counters["base64_in"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kPezzi * testoPezzo().size()),
                         benchmark::Counter::kIsRate, benchmark::Counter::kIs1024);
}
BENCHMARK(BM_SaveChunk256MB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ArchiveRead256MB(benchmark::State& state) {
  DesktopVuoto desk;
  Bridge bridge(desk, impostazioniDa({{"QUIBRA_ARCHIVE_DIR", cartella().string()}}));
  fs::path file = cartella() / "big.pdf";
  // The file is written only when it is missing, from a generator seeded with 2, so later runs in
  // the same process reuse it.
  if (!fs::exists(file)) {
    std::vector<char> d(kDocumento);
    std::mt19937_64 g(2);
    for (auto& x : d) x = static_cast<char>(g());
    std::ofstream(file, std::ios::binary).write(d.data(), static_cast<std::streamsize>(d.size()));
  }
  std::vector<Messaggio> letture;
  // Reads consecutive 4 MB slices at offsets i × 4 MB. Offset and length are passed as doubles,
  // the only number type a message value carries here.
  for (std::size_t i = 0; i < kPezzi; ++i)
    letture.push_back(
        messaggio("archive_read", {"big.pdf", static_cast<double>(i * kPezzo), static_cast<double>(kPezzo)}));
  std::size_t testo = 0;
  for (auto _ : state) {
    // Reset on each pass, so after the loop it holds the text length of the last pass alone, which
    // the check below compares with 64 full Base64 slices.
    testo = 0;
    for (const auto& m : letture) {
      Risposta r = Risposta::vuota();
      bridge.ricevi(m, [&](Risposta x) { r = std::move(x); });
      testo += r.testo().size();
      benchmark::DoNotOptimize(r);
    }
  }
  if (testo != kPezzi * base64EncodedSize(kPezzo)) state.SkipWithError("short read");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kDocumento));
  state.counters["base64_out"] = benchmark::Counter(static_cast<double>(state.iterations() * testo),
                                                    benchmark::Counter::kIsRate, benchmark::Counter::kIs1024);
}
BENCHMARK(BM_ArchiveRead256MB)->Unit(benchmark::kMillisecond)->UseRealTime();

// The codec alone, for comparison.
void BM_Base64Decode4MB(benchmark::State& state) {
  // The output buffer is sized once, outside the timed loop, from the length of the text.
  std::vector<unsigned char> out(base64DecodedMax(testoPezzo().size()));
  for (auto _ : state) benchmark::DoNotOptimize(base64Decode(testoPezzo(), out.data()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPezzo));
}
BENCHMARK(BM_Base64Decode4MB);

void BM_Base64Encode4MB(benchmark::State& state) {
  std::vector<unsigned char> d(kPezzo, 0x5a);
  std::string out(base64EncodedSize(kPezzo), '\0');
  for (auto _ : state) {
    base64Encode(d.data(), d.size(), out.data());
    // ClobberMemory keeps the writes into out from being treated as dead and removed.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPezzo));
}
BENCHMARK(BM_Base64Encode4MB);

}  // namespace

int main(int argc, char** argv) {
  // The peak is measured before any benchmark runs, so no allocation of theirs is mixed into it,
  // and its line prints ahead of their table.
  misuraPicco();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The error_code overload keeps a failed removal from throwing at exit.
  std::error_code ec;
  fs::remove_all(cartella(), ec);
  return 0;
}
