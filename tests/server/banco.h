#pragma once
// Test bench for the loopback server: known settings, a package sealed for the
// tests, a shared server per test process (and more on demand), and a raw
// socket client.
#include <cstdint>
#include <string>
#include <string_view>

#include "server/local_server.h"

namespace quibra::banco {

// Starts with a digit so that its percent-encoded form differs from it.
inline const std::string kToken = "0123456789abcdef00112233445566778899aabbccddeeff";
inline const std::string kCsp = "default-src 'none'; img-src 'self'";

// Opens the test package (once per process). Entry contents are available
// through contenuto().
void prepara();
std::string contenuto(const std::string& nome);

// The token kToken, the policy kCsp, the MIME table and the test package.
ImpostazioniServer impostazioni();
// The port of this process's shared server, started on first use.
std::uint16_t porta();
// Starts one more server with its own settings; its port.
std::uint16_t avvia(ImpostazioniServer s);

// A first port for start() with `quanti` consecutive ports that this process
// could bind just now.
std::uint16_t portaLibera(int quanti);
// A listening socket on 127.0.0.1:port, or -1.
int occupa(std::uint16_t port);

// Connected client socket (receive time-out of 10 s so that a test never
// hangs), or -1.
int connetti(std::uint16_t port, int rcvbuf = 0);
bool inviaTutto(int fd, std::string_view dati);
// Reads until end of stream (or an error); `errore` tells whether it ended in
// an error (a reset or the time-out) rather than an orderly close.
std::string leggiTutto(int fd, bool* errore = nullptr);

// One request on a new connection; the whole answer.
std::string scambio(std::string_view richiesta, std::uint16_t port = 0);

// The response the server must write, header by header.
std::string atteso(std::string_view statusLine, std::string_view tipo, std::size_t lunghezza,
                   std::string_view extra = {}, std::string_view corpo = {});

// Open descriptors of this process.
int descrittoriAperti();

}  // namespace quibra::banco
