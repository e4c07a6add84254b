// The host's own share of the web-view benchmark: the same commands with the
// same payloads, called on the bridge directly (no web view, no channel), so
// that the runner can tell the channel's cost from the commands' work.
//
// Usage: bridge-host-work DOCUMENT CHUNK_BYTES
// DOCUMENT is the file the app archived; it is read in CHUNK_BYTES pieces.
// Prints one JSON object of milliseconds, each the sum over all pieces:
//   body_ms         reading the save_chunk body from its JSON text, as the
//                   shell receives it from the page script
//   unknown_ms      an unknown command carrying the piece's Base64 text
//   save_chunk_ms   save_chunk of that text into one pending save
//   archive_read_ms archive_read of the piece
//   prefs_load_ms   prefs_load of a file as long as one piece's Base64 text
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/base64.h"
#include "bridge/bridge.h"
#include "desktop_vuoto.h"

namespace {

namespace fs = std::filesystem;
using namespace quibra;
using Orologio = std::chrono::steady_clock;

// Runs one message and returns its duration in milliseconds; the reply is
// kept until after the clock stops, as the shell hands it on afterwards.
double tempo(Bridge& b, const Messaggio& m, Risposta* out = nullptr) {
  Risposta r = Risposta::vuota();
  auto t0 = Orologio::now();
  b.ricevi(m, [&](Risposta x) { r = std::move(x); });
  double ms = std::chrono::duration<double, std::milli>(Orologio::now() - t0).count();
  if (out) *out = std::move(r);
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: bridge-host-work DOCUMENT CHUNK_BYTES\n");
    return 2;
  }
  const fs::path doc = fs::absolute(argv[1]);
  const std::size_t pezzo = std::strtoull(argv[2], nullptr, 10);
  std::error_code ec;
  const auto totale = static_cast<std::size_t>(fs::file_size(doc, ec));
  if (ec || pezzo == 0 || totale % pezzo != 0) {
    std::fprintf(stderr, "bridge-host-work: %s is not a whole number of pieces\n", argv[1]);
    return 1;
  }
  const std::size_t n = totale / pezzo;
  char tmp[] = "/tmp/quibra-host-work-XXXXXX";
  if (!::mkdtemp(tmp)) return 1;
  const fs::path cartella = tmp;
  DesktopVuoto desk;
  Bridge bridge(desk, impostazioniDa({{"QUIBRA_ARCHIVE_DIR", doc.parent_path().string()},
                                      {"QUIBRA_PREFS_FILE", (cartella / "preferenze.json").string()}}));
  std::ifstream in(doc, std::ios::binary);
  std::vector<unsigned char> bytes(pezzo);
  Risposta r = Risposta::vuota();
  tempo(bridge, messaggio("save_begin", {"bench.bin"}), &r);
  const std::string id = r.testo();
  double corpo = 0, unknown = 0, save = 0, read = 0, prefs = 0;
  bool ok = true;
  for (std::size_t i = 0; i < n; ++i) {
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(pezzo));
    std::string testo = base64Encode(bytes.data(), bytes.size());
    std::string json = "{\"name\":\"save_chunk\",\"args\":[\"" + id + "\",\"" + testo + "\"]}";
    auto t0 = Orologio::now();
    auto letto = valoreDaTestoJson(std::move(json));
    corpo += std::chrono::duration<double, std::milli>(Orologio::now() - t0).count();
    ok = ok && letto && leggiCorpo(*letto) && leggiCorpo(*letto)->args.testo(1) == testo;
    unknown += tempo(bridge, messaggio("nope", {id, testo}), &r);
    ok = ok && r.eErrore() && r.testo() == "unknown";
    save += tempo(bridge, messaggio("save_chunk", {id, std::move(testo)}), &r);
    ok = ok && !r.eErrore();
  }
  tempo(bridge, messaggio("save_finish", {id}));

  const std::string nome = doc.filename().string();
  std::size_t lunghezza = 0;
  for (std::size_t i = 0; i < n; ++i) {
    read += tempo(
        bridge, messaggio("archive_read", {nome, static_cast<double>(i * pezzo), static_cast<double>(pezzo)}),
        &r);
    lunghezza = r.testo().size();
    ok = ok && lunghezza == base64EncodedSize(pezzo);
  }
  // The preferences floor: a JSON string exactly as long as one reply.
  std::ofstream(cartella / "preferenze.json", std::ios::binary)
      << '"' << std::string(lunghezza >= 2 ? lunghezza - 2 : 0, 'A') << '"';
  for (std::size_t i = 0; i < n; ++i) {
    prefs += tempo(bridge, messaggio("prefs_load", {}), &r);
    ok = ok && r.testo().size() == lunghezza;
  }
  fs::remove_all(cartella, ec);
  if (!ok) {
    std::fprintf(stderr, "bridge-host-work: a command answered wrongly\n");
    return 1;
  }
  std::printf(
      "{\"rounds\":%zu,\"body_ms\":%.3f,\"unknown_ms\":%.3f,\"save_chunk_ms\":%.3f,\"archive_read_ms\":%.3f,"
      "\"prefs_load_ms\":"
      "%.3f}\n",
      n, corpo, unknown, save, read, prefs);
  return 0;
}
