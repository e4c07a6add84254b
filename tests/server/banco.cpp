/*
 * Implements the test bench: an entry set and a sealed package built once per process, a shared
 * server plus extra ones that live until exit, a free-port search, and a raw loopback client.
 * prepara must run before anything reads voci() or pacco(); impostazioni, contenuto and porta call
 * it themselves. The client helpers use plain blocking sockets and report failure as -1, false or
 * marker text rather than by throwing.
 */
#include "banco.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "package/pacco.h"
#include "package/scrittore.h"
#include "server/local_server.h"
#include "server/pagina.h"

namespace quibra::banco {

namespace fs = std::filesystem;

namespace {

// Built on first call and shared by every caller in the process.
std::map<std::string, Bytes>& voci() {
  static std::map<std::string, Bytes> v;
  return v;
}

std::shared_ptr<const PaccoSigillato>& pacco() {
  static std::shared_ptr<const PaccoSigillato> p;
  return p;
}

Bytes b(std::string_view s) { return Bytes(s.begin(), s.end()); }

// About 8 MB of varied text: larger than what the socket buffers hold, and
// quick to seal.
Bytes grande() {
  std::string s;
  // Appends lines until the text reaches 8 MiB (8u << 20 = 8388608 bytes). The product wraps
  // modulo 2^32, which keeps the digits varied.
  s.reserve(8u << 20);
  for (unsigned i = 0; s.size() < (8u << 20); ++i)
    s += "export const v" + std::to_string(i) + " = " + std::to_string(i * 2654435761u) + ";\n";
  return b(s);
}

}  // namespace

void prepara() {
  static std::once_flag una;
  // call_once makes concurrent first callers wait for a single build; if the lambda throws, a
  // later call runs it again.
  std::call_once(una, [] {
    auto& v = voci();
    v["index.html"] = b("<!doctype html>\n<html><head><title>quibra</title></head><body>ok</body></html>\n");
    v["assets/app.js"] = b("console.log('app');\n");
    v["a b.txt"] = b("space\n");
    v["citt\xC3\xA0.txt"] = b("accent\n");
    v["100%.txt"] = b("percent\n");
    v["%FF.txt"] = b("raw\n");
    v[".well-known/security.txt"] = b("Contact: mailto:x@example.org\n");
    v[".hidden/secret.txt"] = b("secret\n");
    v[".env"] = b("SECRET=1\n");
    v["README"] = b("read me\n");
    v["big.js"] = grande();

    PackageKey key{};
    // A fixed key from a byte formula, so every process seals the same package.
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<unsigned char>(0xA5 ^ (i * 7));
    // The pid in the name keeps parallel processes from writing the same file.
    const fs::path file =
        fs::temp_directory_path() / ("quibra-server-test-" + std::to_string(::getpid()) + ".pak");
    const Bytes pak = sigillaPacco(v, key);
    FILE* f = std::fopen(file.c_str(), "wb");
    // A failed open, a short write or a failed close aborts setup by throwing.
    if (!f || std::fwrite(pak.data(), 1, pak.size(), f) != pak.size() || std::fclose(f) != 0)
      throw std::runtime_error("cannot write the test package");
    pacco() = PaccoSigillato::apri(file, key);
    fs::remove(file);  // the reader keeps its own mapping
    if (!pacco()) throw std::runtime_error("the test package does not open");
  });
}

ImpostazioniServer impostazioni() {
  prepara();
  // Serves from the package, with the key flag set and an empty web root.
  return ImpostazioniServer{kToken, kCsp, tabellaMime(), FontePagine{pacco(), true, {}}};
}

std::uint16_t avvia(ImpostazioniServer s) {
  // Servers live as long as the process, as the app's own does.
  static std::deque<LocalServer> servers;
  // A deque keeps references to existing elements valid on emplace_back, so earlier servers are
  // never moved while they run.
  LocalServer& server = servers.emplace_back(std::move(s));
  if (!server.start(portaLibera(1))) throw std::runtime_error("the test server does not start");
  return server.port();
}

std::string contenuto(const std::string& nome) {
  prepara();
  const Bytes& v = voci().at(nome);
  return std::string(v.begin(), v.end());
}

std::uint16_t porta() {
  // Static initialisation runs the lambda once and is thread-safe, so every test in the process
  // shares one server. If start throws, the exception propagates and a later call tries again.
  static const std::uint16_t p = [] {
    static LocalServer server(impostazioni());
    if (!server.start(portaLibera(1))) throw std::runtime_error("the test server does not start");
    return server.port();
  }();
  return p;
}

namespace {
sockaddr_in loopback(std::uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}
}  // namespace

int occupa(std::uint16_t port) {
  int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return -1;
  // SO_REUSEADDR lets the bind succeed while earlier connections on the port are still in
  // TIME_WAIT.
  int uno = 1;
  ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &uno, sizeof uno);
  const sockaddr_in a = loopback(port);
  // Both bind and listen must succeed; otherwise the socket is closed and -1 is returned.
  if (::bind(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 || ::listen(s, 4) != 0) {
    ::close(s);
    return -1;
  }
  return s;
}

std::uint16_t portaLibera(int quanti) {
  // Above the usual ephemeral range, spread by process so that parallel test
  // processes rarely meet.
  for (unsigned tentativo = 0; tentativo < 200; ++tentativo) {
    // base falls in 61000..65474, because the modulus 65505 − 61000 − 30 = 4475 leaves room for up
    // to 30 consecutive ports. For example, pid 1000 on attempt 0 gives 31000 mod 4475 = 4150, so
    // base is 65150; each later attempt shifts the value by 97.
    const unsigned base =
        61000 + ((static_cast<unsigned>(::getpid()) * 31 + tentativo * 97) % (65505 - 61000 - 30));
    std::vector<int> presi;
    for (int i = 0; i < quanti; ++i) {
      int s = occupa(static_cast<std::uint16_t>(base + i));
      // Stops at the first port that can't be taken, which makes the whole attempt fail.
      if (s < 0) break;
      presi.push_back(s);
    }
    const bool tutti = static_cast<int>(presi.size()) == quanti;
    // The probe sockets are closed before returning, so the ports are free but not reserved.
    for (int s : presi) ::close(s);
    if (tutti) return static_cast<std::uint16_t>(base);
  }
  // Reached only after 200 attempts have all failed.
  throw std::runtime_error("no free ports");
}

int connetti(std::uint16_t port, int rcvbuf) {
  int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return -1;
  // Set before connect so that the smaller buffer applies to this connection; 0 keeps the system
  // default.
  if (rcvbuf > 0) ::setsockopt(s, SOL_SOCKET, SO_RCVBUF, &rcvbuf, sizeof rcvbuf);
  timeval tv{10, 0};
  ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  // TCP_NODELAY disables Nagle's algorithm, so small writes such as one-byte pieces go out at
  // once.
  int uno = 1;
  ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &uno, sizeof uno);
  const sockaddr_in a = loopback(port);
  if (::connect(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
    ::close(s);
    return -1;
  }
  return s;
}

bool inviaTutto(int fd, std::string_view dati) {
  while (!dati.empty()) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of SIGPIPE.
    ssize_t n = ::send(fd, dati.data(), dati.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    // Zero bytes sent or any error other than EINTR returns false; a partial send loops on the
    // rest.
    if (n <= 0) return false;
    dati.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string leggiTutto(int fd, bool* errore) {
  std::string out;
  char buf[65536];
  for (;;) {
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    // The receive time-out lands here too (as EAGAIN), so a silent server shows up as an error
    // along with whatever arrived.
    if (n < 0) {
      if (errore) *errore = true;
      return out;
    }
    // recv returning 0 is the orderly end of the stream.
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  if (errore) *errore = false;
  return out;
}

std::string scambio(std::string_view richiesta, std::uint16_t port) {
  // Port 0 selects the shared server.
  if (port == 0) port = porta();
  int s = connetti(port);
  if (s < 0) return "<connect failed>";
  std::string out;
  bool errore = false;
  // A failed send skips the read and leaves the answer empty.
  if (inviaTutto(s, richiesta)) out = leggiTutto(s, &errore);
  ::close(s);
  // The marker makes a reset or a time-out show up in string comparisons against an expected
  // response.
  return errore ? out + "<error>" : out;
}

std::string atteso(std::string_view statusLine, std::string_view tipo, std::size_t lunghezza,
                   std::string_view extra, std::string_view corpo) {
  // Builds a byte-exact response in a fixed header order; extra goes after Content-Length and
  // before the fixed security headers.
  std::string r = "HTTP/1.1 ";
  r += statusLine;
  r += "\r\nContent-Type: ";
  r += tipo;
  r += "\r\nContent-Length: " + std::to_string(lunghezza) + "\r\n";
  r += extra;
  r += "Content-Security-Policy: " + kCsp + "\r\n";
  r += "X-Content-Type-Options: nosniff\r\n";
  r += "Referrer-Policy: no-referrer\r\n";
  r += "Cache-Control: no-store\r\n";
  r += "Connection: close\r\n";
  r += "\r\n";
  r += corpo;
  return r;
}

int descrittoriAperti() {
  int n = 0;
  // Reads the Linux /proc/self/fd directory; the count includes the descriptor the iterator itself
  // holds open while counting.
  for ([[maybe_unused]] auto& e : fs::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

}  // namespace quibra::banco
