// Raw requests against a real server and the exact bytes that must come back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "banco.h"
#include "server/local_server.h"
#include "server/richiesta.h"

namespace quibra {
namespace {

using namespace banco;

// One table row. The expected reply is compared byte for byte with what the shared server sends
// back.
struct Caso {
  std::string nome;
  std::string richiesta;
  std::string risposta;  // empty: closed without any response
};

// Upper-cases ASCII a–z only and leaves every other byte untouched, so "ab9" becomes "AB9".
std::string maiuscolo(std::string s) {
  for (auto& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Builds every row against the shared server's port. Expected bodies come from `contenuto` on the
// served files, so a changed file changes the 200 replies with it.
std::vector<Caso> tabella() {
  const std::string P = std::to_string(porta());
  const std::string T = kToken;
  // Each header line carries its own CRLF, so lines can be joined freely before `get` adds the
  // blank line that ends the block.
  const std::string H = "Host: 127.0.0.1:" + P + "\r\n";
  const std::string C = "Cookie: quibra=" + T + "\r\n";
  // Request line, then the given headers, then the empty line that ends the header block.
  auto get = [&](const std::string& target, const std::string& headers) {
    return "GET " + target + " HTTP/1.1\r\n" + headers + "\r\n";
  };
  const std::string html = "text/html; charset=utf-8", js = "text/javascript; charset=utf-8",
                    txt = "text/plain; charset=utf-8", bin = "application/octet-stream";
  // A 200 reply whose body is the file itself, with Content-Length equal to its byte count.
  auto ok = [&](const std::string& tipo, const std::string& nome) {
    const std::string c = contenuto(nome);
    return atteso("200 OK", tipo, c.size(), {}, c);
  };
  const std::string index = ok(html, "index.html"), app = ok(js, "assets/app.js");
  // Error replies carry a bare "text/plain" with no charset and an empty body, unlike the 200
  // replies.
  const std::string e403 = atteso("403 Forbidden", "text/plain", 0);
  const std::string e404 = atteso("404 Not Found", "text/plain", 0);
  const std::string e405 = atteso("405 Method Not Allowed", "text/plain", 0);
  // An empty expected reply means the server closes without sending a byte.
  const std::string nulla;
  // The exchange written out in full, once, as it must appear on the wire.
  const std::string r303 =
      "HTTP/1.1 303 See Other\r\n"
      "Content-Type: text/plain\r\n"
      "Content-Length: 0\r\n"
      "Set-Cookie: quibra=" +
      T +
      "; Path=/; HttpOnly; SameSite=Strict\r\n"
      "Location: /\r\n"
      "Content-Security-Policy: default-src 'none'; img-src 'self'\r\n"
      "X-Content-Type-Options: nosniff\r\n"
      "Referrer-Policy: no-referrer\r\n"
      "Cache-Control: no-store\r\n"
      "Connection: close\r\n"
      "\r\n";
  // Flips only the last character: 'f' becomes 'e', anything else becomes 'f'. The result
  // therefore always differs from the token in exactly one byte, at the end.
  std::string sbagliato = T;
  sbagliato.back() = sbagliato.back() == 'f' ? 'e' : 'f';

  // Rows that pin down the order of checks. The method is judged before Host, so POST with a wrong
  // Host gets 405, not 403. Host is judged before the cookie, so a valid cookie under a wrong Host
  // gets 403. A valid cookie wins over a wrong k=, and only the first k=, quibra= piece or Cookie
  // line is ever read. An exchange that fails answers 404, the same as a missing file, and
  // malformed or non-UTF-8 input closes the connection silently.
  return {
      // The token exchange.
      {"exchange", "GET /?k=" + T + " HTTP/1.1\r\nHost: 127.0.0.1:" + P + "\r\n\r\n", r303},
      {"exchange, k among other pieces", get("/?a=1&&k=" + T + "&k=zz", H), r303},
      {"exchange, fragment after the query", get("/?k=" + T + "#top", H), r303},
      {"exchange by HEAD", "HEAD /?k=" + T + " HTTP/1.1\r\n" + H + "\r\n", r303},
      {"exchange, only the first k= counts", get("/?k=zz&k=" + T, H), e404},
      {"exchange, wrong token", get("/?k=" + sbagliato, H), e404},
      {"exchange, token in upper case", get("/?k=" + maiuscolo(T), H), e404},
      {"exchange, token percent-encoded", get("/?k=%30" + T.substr(1), H), e404},
      {"exchange, empty token", get("/?k=", H), e404},
      {"exchange on another path", get("/index.html?k=" + T, H), e404},
      {"exchange, # before ?", get("/#?k=" + T, H), e404},
      {"no cookie, existing file", get("/assets/app.js", H), e404},

      // Allowed clients.
      {"root with the cookie", get("/", H + C), index},
      {"cookie wins over a wrong k=", get("/?k=" + sbagliato, H + C), index},
      {"HEAD of the root", "HEAD / HTTP/1.1\r\n" + H + C + "\r\n",
       atteso("200 OK", html, contenuto("index.html").size())},
      {"HEAD of a missing file", "HEAD /nope.js HTTP/1.1\r\n" + H + C + "\r\n", e404},
      {"empty path is the root", get("?x=1", H + C), index},
      {"query and fragment ignored", get("/assets/app.js?v=3#top", H + C), app},
      {"no extension", get("/README", H + C), ok(bin, "README")},
      {"exact lookup", get("/INDEX.HTML", H + C), e404},
      {"missing file", get("/nope.js", H + C), e404},

      // Method, then Host.
      {"lower-case method", "get / HTTP/1.1\r\n" + H + C + "\r\n", e405},
      {"POST with a wrong Host", "POST / HTTP/1.1\r\nHost: localhost:" + P + "\r\n" + C + "\r\n", e405},
      {"tab is not a word separator", "GET\t/ HTTP/1.1\r\n" + H + C + "\r\n", e405},
      {"wrong Host with a valid cookie", get("/", "Host: localhost:" + P + "\r\n" + C), e403},
      {"Host without port", get("/", "Host: 127.0.0.1\r\n" + C), e403},
      {"Host port with a leading zero", get("/", "Host: 127.0.0.1:0" + P + "\r\n" + C), e403},
      {"Host of another port", get("/", "Host: 127.0.0.1:" + std::to_string(porta() + 1) + "\r\n" + C), e403},
      {"Host missing", get("/", C), e403},
      {"only the first Host line counts", get("/", "Host: localhost:" + P + "\r\n" + H + C), e403},
      {"Host name in upper case, spaces around", get("/", "HOST:   127.0.0.1:" + P + " \t\r\n" + C), index},
      {"Host without a space", get("/", "host:127.0.0.1:" + P + "\r\n" + C), index},
      {"Host after the blank line counts", "GET / HTTP/1.1\r\n" + C + "\r\nHost: 127.0.0.1:" + P + "\r\n",
       index},
      {"Host with a no-break space",
       get("/",
           "Host:\xC2\xA0"
           "127.0.0.1:" +
               P + "\r\n" + C),
       index},

      // Cookie variants.
      {"another cookie first, spaces", get("/", H + "Cookie:  theme=dark;;  quibra=" + T + " ; x=1\r\n"),
       index},
      {"cookie header in lower case", get("/", H + "cookie: quibra=" + T + "\r\n"), index},
      {"cookie header with the Kelvin sign", get("/", H + "Coo\xE2\x84\xAAie: quibra=" + T + "\r\n"), index},
      {"cookie name in upper case", get("/", H + "Cookie: QUIBRA=" + T + "\r\n"), e404},
      {"cookie value in upper case", get("/", H + "Cookie: quibra=" + maiuscolo(T) + "\r\n"), e404},
      {"first quibra= piece wins", get("/", H + "Cookie: quibra=x; quibra=" + T + "\r\n"), e404},
      {"second Cookie line never read", get("/", H + "Cookie: theme=dark\r\n" + C), e404},
      {"empty cookie value", get("/", H + "Cookie: quibra=\r\n"), e404},
      {"longer cookie name", get("/", H + "Cookie: xquibra=" + T + "\r\n"), e404},

      // Paths: percent-decoding, dots, slashes.
      {"percent-decoded letter", get("/assets/%61pp.js", H + C), app},
      {"percent-decoded space", get("/a%20b.txt", H + C), ok(txt, "a b.txt")},
      {"percent-decoded UTF-8", get("/citt%C3%A0.txt", H + C), ok(txt, "citt\xC3\xA0.txt")},
      {"encoded slash separates", get("/assets%2Fapp.js", H + C), app},
      {"bad escape: path as received", get("/100%.txt", H + C), ok(txt, "100%.txt")},
      {"escape to non-UTF-8: path as received", get("/%FF.txt", H + C), ok(txt, "%FF.txt")},
      {"dot-dot", get("/assets/../index.html", H + C), e404},
      {"encoded dot-dot", get("/assets/%2e%2E/index.html", H + C), e404},
      {"dot component", get("/./index.html", H + C), e404},
      {"hidden directory", get("/.hidden/secret.txt", H + C), e404},
      {"hidden file", get("/.env", H + C), e404},
      {".well-known", get("/.well-known/security.txt", H + C), ok(txt, ".well-known/security.txt")},
      {"encoded .well-known", get("/%2Ewell-known/security.txt", H + C), ok(txt, ".well-known/security.txt")},
      {".well-known in another case", get("/.Well-Known/security.txt", H + C), e404},
      {"doubled and trailing slashes", get("//assets///app.js/", H + C), app},
      {"directory with a slash", get("/assets/", H + C), e404},
      {"directory", get("/assets", H + C), e404},
      {"only slashes", get("//", H + C), e404},
      {"several spaces between words", "GET    /assets/app.js    HTTP/1.1\r\n" + H + C + "\r\n", app},
      {"no protocol version", "GET /assets/app.js\r\n" + H + C + "\r\n", app},
      {"extra words", "GET /assets/app.js HTTP/1.1 x y\r\n" + H + C + "\r\n", app},

      // Closed without a response.
      {"one-word request line", "GET\r\n" + H + C + "\r\n", nulla},
      {"empty request line", "\r\n" + H + C + "\r\n", nulla},
      {"request line of spaces", "   \r\n" + H + C + "\r\n", nulla},
      {"non-UTF-8 path", get("/\xFF", H + C), nulla},
      {"overlong UTF-8 in a header", get("/", H + C + "X: \xC0\xAF\r\n"), nulla},
      {"non-UTF-8 body after the header block", get("/", H + C) + "\xFE\xFF", nulla},
  };
}

// The row name is printed on failure, so a broken row can be found without a debugger.
TEST(Risposte, RawRequestsGetExactResponses) {
  banco::prepara();
  for (const auto& c : tabella()) EXPECT_EQ(scambio(c.richiesta), c.risposta) << c.nome;
}

// The expected reply has no Set-Cookie or Location: the request carries neither token nor cookie,
// so /nope gets the plain 404.
TEST(Risposte, EmptyPolicyStillSendsTheHeader) {
  // A second server beside the shared one, with its own (empty) policy.
  ImpostazioniServer s = banco::impostazioni();
  // An empty policy must still produce the header line, with nothing after the colon and space.
  s.csp = "";
  // The second server's own port. All requests in this test must go to it, not to the shared
  // server.
  const std::uint16_t port = banco::avvia(std::move(s));
  const std::string req = "GET /nope HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
  const std::string r = scambio(req, port);
  // Header order is part of the check: type, length, the policy, then the fixed security headers,
  // and Connection: close last.
  EXPECT_EQ(r,
            "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\nContent-Length: 0\r\n"
            "Content-Security-Policy: \r\nX-Content-Type-Options: nosniff\r\nReferrer-Policy: no-referrer\r\n"
            "Cache-Control: no-store\r\nConnection: close\r\n\r\n");
}

// `uguali` compares whole lengths and every byte: a prefix, one changed byte or a case change all
// count as different.
TEST(Risposte, UgualiComparesWholeByteSequences) {
  EXPECT_TRUE(uguali("", ""));
  EXPECT_TRUE(uguali(kToken, std::string(kToken)));
  EXPECT_FALSE(uguali(kToken, kToken.substr(1)));
  EXPECT_FALSE(uguali("abc", "abd"));
  EXPECT_FALSE(uguali("abc", "ABC"));
  // The string_views carry an explicit length of 3, so the bytes after the NUL are compared too. A
  // C-string comparison would stop at the NUL and find "a" equal to "a".
  EXPECT_FALSE(uguali(std::string_view("a\0b", 3), std::string_view("a\0c", 3)));
}

}  // namespace
}  // namespace quibra
