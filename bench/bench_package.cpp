// leggi on one ~5 MB entry of real JavaScript, next to the floor: the bare
// AES-256-GCM open of the same box plus the raw inflate of the same stream.
//   bench_package [FILE]   (default: a file gathered by bench/js-corpus.sh)
#include <benchmark/benchmark.h>
#include <libdeflate.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "package/pacco.h"
#include "package/scrittore.h"
#include "package/sigillo.h"

using namespace quibra;

namespace {
// Filled once by main before any benchmark runs: the raw entry, the sealed package opened from
// memory, and a single sealed box holding the deflated entry.
Bytes gSorgente;
PackageKey gKey{};
std::unique_ptr<PaccoSigillato> gPacco;
Bytes gScatola;

void BM_Leggi(benchmark::State& st) {
  for (auto _ : st) {
    auto r = gPacco->leggi("app.js");
    benchmark::DoNotOptimize(r);
  }
  st.SetBytesProcessed(st.iterations() * static_cast<int64_t>(gSorgente.size()));
}

void BM_Floor(benchmark::State& st) {
  // The decompressor is allocated once, outside the timed loop, so its setup cost does not count
  // toward the floor.
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  for (auto _ : st) {
    auto plain = apriScatola(gKey, gScatola, "app.js");
    // The output buffer is sized to the original entry, giving inflate exactly the room the plain
    // text needs.
    Bytes out(gSorgente.size());
    std::size_t n = 0;
    libdeflate_deflate_decompress(d, plain->data(), plain->size(), out.data(), out.size(), &n);
    benchmark::DoNotOptimize(out);
  }
  libdeflate_free_decompressor(d);
  st.SetBytesProcessed(st.iterations() * static_cast<int64_t>(gSorgente.size()));
}
}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize first strips the benchmark flags from argv, so only the file argument is left to
  // count.
  if (argc < 2) {
    std::cerr << "usage: bench_package FILE (about 5 MB of JavaScript or WebAssembly)\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string s = ss.str();
  gSorgente.assign(s.begin(), s.end());
  // Byte i of the key is i. The same key seals both the package and the box, so the two benchmarks
  // decrypt alike.
  for (std::size_t i = 0; i < gKey.size(); ++i) gKey[i] = static_cast<unsigned char>(i);
  Bytes pak = sigillaPacco({{"app.js", gSorgente}}, gKey);
  gPacco = PaccoSigillato::apriBytes(pak, gKey);
  gScatola = sigillaScatola(gKey, comprimi(gSorgente), "app.js");
  std::cerr << "entry: " << gSorgente.size() << " bytes, sealed " << gScatola.size() << " bytes\n";
  benchmark::RegisterBenchmark("leggi", BM_Leggi)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("floor_open_plus_inflate", BM_Floor)->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
