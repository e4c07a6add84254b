#pragma once
// The request decision: from the bytes a client sent to what the server does
// with them. Pure (no sockets, no process-wide values), so that it can be
// fuzzed and tested on its own.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quibra {

struct Decisione {
  enum class Tipo {
    Chiudi,    // close the connection without any response
    Rispondi,  // an empty response with `stato` and the `extra` header lines
    Servi,     // serve the entry `nome` (or 404 when it does not exist)
  };
  Tipo tipo = Tipo::Chiudi;
  int stato = 0;
  std::string extra;
  std::string nome;
  bool head = false;
};

// Size of one receive and the point past which reading stops.
inline constexpr std::size_t kLetturaMax = 16384;
inline constexpr std::size_t kRichiestaMax = 65535;

// True when the bytes hold the end of a header block (CR LF CR LF).
bool bloccoCompleto(std::span<const unsigned char> richiesta, std::size_t da = 0);

// Decides what to answer to `richiesta`, received on a server bound to
// `port` whose access token is `gettone`.
Decisione decidi(std::span<const unsigned char> richiesta, std::uint16_t port, std::string_view gettone);

// Equality of two texts whose running time depends only on their lengths.
bool uguali(std::string_view a, std::string_view b);

// The reason phrase of a status the server uses ("" for any other).
std::string_view motivo(int stato);

}  // namespace quibra
