// Arbitrary bytes to the request decision, as a whole request and as the
// target of an otherwise admitted request (the fuzzer cannot guess the token,
// so the second form reaches the path handling). Whatever is decided must
// hold the server's promises: an entry name is relative, with no empty, ".."
// or hidden component other than ".well-known"; an answer uses a known status.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "server/richiesta.h"

using namespace quibra;

namespace {
constexpr std::uint16_t kPort = 8757;
const std::string kToken = "0123456789abcdef0123456789abcdef0123456789abcdef";

void verifica(const Decisione& d) {
  switch (d.tipo) {
    case Decisione::Tipo::Chiudi:
      break;
    case Decisione::Tipo::Rispondi:
      if (motivo(d.stato).empty() || d.stato == 200) std::abort();
      if (!d.extra.empty() && d.stato != 303) std::abort();
      break;
    case Decisione::Tipo::Servi: {
      std::string_view n = d.nome;
      std::size_t start = 0;
      while (start < n.size()) {
        std::size_t slash = n.find('/', start);
        if (slash == std::string_view::npos) slash = n.size();
        std::string_view c = n.substr(start, slash - start);
        if (c.empty() || c == ".." || (c[0] == '.' && c != ".well-known")) std::abort();
        start = slash + 1;
      }
      if (!n.empty() && n.back() == '/') std::abort();
      break;
    }
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  verifica(decidi(std::span(data, size), kPort, kToken));

  std::string r = "GET ";
  r.append(reinterpret_cast<const char*>(data), size);
  r += " HTTP/1.1\r\nHost: 127.0.0.1:8757\r\nCookie: quibra=" + kToken + "\r\n\r\n";
  verifica(decidi(std::span(reinterpret_cast<const unsigned char*>(r.data()), r.size()), kPort, kToken));
  return 0;
}
