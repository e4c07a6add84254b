#include "server/richiesta.h"

#include <optional>
#include <vector>

#include "base/utf8.h"

namespace quibra {

namespace {

// Splits at every `sep`, dropping empty pieces.
std::vector<std::string_view> pezzi(std::string_view s, std::string_view sep) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (start <= s.size()) {
    std::size_t at = s.find(sep, start);
    if (at == std::string_view::npos) at = s.size();
    if (at > start) out.push_back(s.substr(start, at - start));
    start = at + sep.size();
  }
  return out;
}

bool iniziaCon(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// When the lower-case form of `line` begins with `nome` (lower-case ASCII),
// the number of bytes of `line` that make up that beginning. Lower-casing is
// Unicode's, so the Kelvin sign stands for "k" as well.
std::optional<std::size_t> intestazione(std::string_view line, std::string_view nome) {
  std::size_t i = 0;
  for (char want : nome) {
    if (i >= line.size()) return std::nullopt;
    char c = line[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c == want) {
      ++i;
    } else if (want == 'k' && line.substr(i, 3) == "\xE2\x84\xAA") {
      i += 3;
    } else {
      return std::nullopt;
    }
  }
  return i;
}

int esa(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent-decoding; absent when a "%" lacks two hex digits or the result is
// not UTF-8.
std::optional<std::string> decodifica(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      out.push_back(s[i]);
      continue;
    }
    if (i + 2 >= s.size()) return std::nullopt;
    int hi = esa(s[i + 1]), lo = esa(s[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<char>(hi * 16 + lo));
    i += 2;
  }
  if (!utf8Valido(out)) return std::nullopt;
  return out;
}

Decisione rispondi(int stato, bool head, std::string extra = {}) {
  Decisione d;
  d.tipo = Decisione::Tipo::Rispondi;
  d.stato = stato;
  d.head = head;
  d.extra = std::move(extra);
  return d;
}

}  // namespace

bool bloccoCompleto(std::span<const unsigned char> r, std::size_t da) {
  for (std::size_t i = da; i + 4 <= r.size(); ++i)
    if (r[i] == '\r' && r[i + 1] == '\n' && r[i + 2] == '\r' && r[i + 3] == '\n') return true;
  return false;
}

bool uguali(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char acc = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    acc |= static_cast<unsigned char>(static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i]));
  return acc == 0;
}

std::string_view motivo(int stato) {
  switch (stato) {
    case 200:
      return "OK";
    case 303:
      return "See Other";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    default:
      return "";
  }
}

Decisione decidi(std::span<const unsigned char> richiesta, std::uint16_t port, std::string_view gettone) {
  const std::string_view testo(reinterpret_cast<const char*>(richiesta.data()), richiesta.size());
  if (!utf8Valido(testo)) return {};

  // Lines at every CR LF; the first is the request line.
  std::vector<std::string_view> righe;
  for (std::size_t start = 0;;) {
    std::size_t at = testo.find("\r\n", start);
    if (at == std::string_view::npos) {
      righe.push_back(testo.substr(start));
      break;
    }
    righe.push_back(testo.substr(start, at - start));
    start = at + 2;
  }
  const auto parole = pezzi(righe[0], " ");
  if (parole.size() < 2) return {};
  const std::string_view metodo = parole[0], bersaglio = parole[1];
  const bool head = metodo == "HEAD";
  if (metodo != "GET" && !head) return rispondi(405, head);

  // Host: the first such line anywhere after the request line.
  std::string_view host;
  for (std::size_t i = 1; i < righe.size(); ++i) {
    if (auto n = intestazione(righe[i], "host:")) {
      host = tagliaSpazi(righe[i].substr(*n));
      break;
    }
  }
  if (host != "127.0.0.1:" + std::to_string(port)) return rispondi(403, head);

  // Path up to the first "?" or "#"; the query from a "?" up to the next "#".
  std::string_view percorso = bersaglio, query;
  if (std::size_t q = bersaglio.find_first_of("?#"); q != std::string_view::npos) {
    percorso = bersaglio.substr(0, q);
    if (bersaglio[q] == '?') {
      query = bersaglio.substr(q + 1);
      query = query.substr(0, query.find('#'));
    }
  }

  // Only the first Cookie line counts.
  std::string_view biscotto;
  for (std::size_t i = 1; i < righe.size(); ++i) {
    if (auto n = intestazione(righe[i], "cookie:")) {
      for (auto pezzo : pezzi(righe[i].substr(*n), ";")) {
        pezzo = tagliaSpazi(pezzo);
        if (iniziaCon(pezzo, "quibra=")) {
          biscotto = pezzo.substr(7);
          break;
        }
      }
      break;
    }
  }

  if (!uguali(biscotto, gettone)) {
    // The token exchange on "/": the query token is taken verbatim.
    std::string_view chiave;
    for (auto pezzo : pezzi(query, "&")) {
      if (iniziaCon(pezzo, "k=")) {
        chiave = pezzo.substr(2);
        break;
      }
    }
    if (percorso == "/" && uguali(chiave, gettone)) {
      std::string extra = "Set-Cookie: quibra=";
      extra += gettone;
      extra += "; Path=/; HttpOnly; SameSite=Strict\r\nLocation: /\r\n";
      return rispondi(303, head, std::move(extra));
    }
    // Without the cookie a missing file and a refusal look the same.
    return rispondi(404, head);
  }

  std::string decodificato = decodifica(percorso).value_or(std::string(percorso));
  if (decodificato == "/" || decodificato.empty()) decodificato = "/index.html";
  std::string nome;
  for (auto c : pezzi(decodificato, "/")) {
    if (c == ".." || (c[0] == '.' && c != ".well-known")) return rispondi(404, head);
    if (!nome.empty()) nome += '/';
    nome += c;
  }
  Decisione d;
  d.tipo = Decisione::Tipo::Servi;
  d.nome = std::move(nome);
  d.head = head;
  return d;
}

}  // namespace quibra
