#include "server/local_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "server/lavoratori.h"
#include "server/pagina.h"
#include "server/richiesta.h"

namespace quibra {

namespace {

// Closes a connection. When the client sent more than was read (a body, a
// second request), closing at once would make the system reset the
// connection and throw away the response still on its way; so stop sending,
// let the client read to the end, and drain what it sends for a short while.
void chiudi(int fd) {
  int pending = 0;
  if (::ioctl(fd, FIONREAD, &pending) == 0 && pending > 0 && ::shutdown(fd, SHUT_WR) == 0) {
    using clock = std::chrono::steady_clock;
    const auto fine = clock::now() + std::chrono::seconds(2);
    char scarto[4096];
    for (;;) {
      const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(fine - clock::now()).count();
      if (resta <= 0) break;
      pollfd p{fd, POLLIN, 0};
      int r = ::poll(&p, 1, static_cast<int>(resta));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) break;
      ssize_t n = ::recv(fd, scarto, sizeof scarto, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
    }
  }
  ::close(fd);
}

}  // namespace

bool LocalServer::start(std::uint16_t first) {
  if (fd >= 0) return true;
  std::vector<std::uint16_t> candidati;
  for (std::uint32_t p = first; p < first + 30u && p <= 65535u; ++p)
    candidati.push_back(static_cast<std::uint16_t>(p));
  candidati.push_back(0);

  for (std::uint16_t c : candidati) {
    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) continue;
    int uno = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &uno, sizeof uno);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(c);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(s, 64) != 0) {
      ::close(s);
      continue;
    }
    std::uint16_t legato = c;
    if (c == 0) {
      sockaddr_in got{};
      socklen_t len = sizeof got;
      if (::getsockname(s, reinterpret_cast<sockaddr*>(&got), &len) != 0 || ntohs(got.sin_port) == 0) {
        ::close(s);
        continue;
      }
      legato = ntohs(got.sin_port);
    }
    try {
      // The pool reads the processor count from /sys on first use; doing that
      // here keeps it off the accept thread's first connection.
      lavoratoriServer();
      std::thread(&LocalServer::acceptLoop, s, legato, impostazioni_).detach();
    } catch (const std::system_error&) {
      ::close(s);
      return false;
    }
    fd = s;
    port_ = legato;
    return true;
  }
  return false;
}

void LocalServer::acceptLoop(int listenFd, std::uint16_t port, std::shared_ptr<const ImpostazioniServer> s) {
  Lavoratori& pool = lavoratoriServer();
  for (;;) {
    // While connections wait for a worker, wake up now and then so that the
    // pool can grow if its workers are all held by clients that stay silent.
    if (pool.inAttesa()) {
      pollfd p{listenFd, POLLIN, 0};
      const int r = ::poll(&p, 1, 2);
      pool.sorveglia();
      if (r <= 0) continue;
    }
    int c = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) {
      // Out of descriptors: retrying at once would only spin on the same
      // error, so give the workers a moment to close some.
      if (errno == EMFILE || errno == ENFILE) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    pool.invia([c, port, s] { handle(c, port, *s); });
  }
}

void LocalServer::handle(int fd, std::uint16_t port, const ImpostazioniServer& s) {
  const int ms = attesaMs.load(std::memory_order_relaxed);
  timeval tv{ms / 1000, (ms % 1000) * 1000};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);

  std::vector<unsigned char> lettura(kLetturaMax, 0);
  std::vector<unsigned char> richiesta;
  for (;;) {
    if (richiesta.size() > kRichiestaMax) break;
    ssize_t n = ::recv(fd, lettura.data(), lettura.size(), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Silent too long with the header block still open.
      chiudi(fd);
      return;
    }
    if (n <= 0) break;
    const std::size_t da = richiesta.size() >= 3 ? richiesta.size() - 3 : 0;
    richiesta.insert(richiesta.end(), lettura.begin(), lettura.begin() + n);
    if (bloccoCompleto(richiesta, da)) break;
  }

  const Decisione d = decidi(richiesta, port, s.gettone);
  switch (d.tipo) {
    case Decisione::Tipo::Chiudi:
      break;
    case Decisione::Tipo::Rispondi:
      respond(fd, d.stato, motivo(d.stato), {}, "text/plain", d.head, s.csp, d.extra);
      break;
    case Decisione::Tipo::Servi: {
      auto corpo = s.pagine.leggi(d.nome);
      if (!corpo) {
        respond(fd, 404, motivo(404), {}, "text/plain", d.head, s.csp);
        break;
      }
      const auto slash = d.nome.rfind('/');
      const std::string tipo =
          d.nome.empty() ? std::string("application/octet-stream")
                         : tipoMime(slash == std::string::npos ? std::string_view(d.nome)
                                                               : std::string_view(d.nome).substr(slash + 1),
                                    s.mimeTypes);
      respond(fd, 200, motivo(200), *corpo, tipo, d.head, s.csp);
      break;
    }
  }
  chiudi(fd);
}

void LocalServer::respond(int fd, int status, std::string_view reason, std::span<const unsigned char> body,
                          std::string_view contentType, bool head, std::string_view csp,
                          std::string_view extra) {
  std::string h;
  h.reserve(256 + csp.size() + extra.size());
  h += "HTTP/1.1 ";
  h += std::to_string(status);
  h += ' ';
  h += reason;
  h += "\r\nContent-Type: ";
  h += contentType;
  h += "\r\nContent-Length: ";
  h += std::to_string(body.size());
  h += "\r\n";
  h += extra;
  h += "Content-Security-Policy: ";
  h += csp;
  h += "\r\nX-Content-Type-Options: nosniff\r\nReferrer-Policy: no-referrer\r\nCache-Control: no-store\r\n"
       "Connection: close\r\n\r\n";

  // Header and body go out in one gathered write; MSG_NOSIGNAL keeps a client
  // that went away from raising SIGPIPE.
  iovec parti[2] = {{h.data(), h.size()}, {const_cast<unsigned char*>(body.data()), head ? 0 : body.size()}};
  iovec* iov = parti;
  int conta = parti[1].iov_len ? 2 : 1;
  while (conta > 0) {
    msghdr msg{};
    msg.msg_iov = iov;
    msg.msg_iovlen = static_cast<std::size_t>(conta);
    ssize_t n = ::sendmsg(fd, &msg, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    auto resto = static_cast<std::size_t>(n);
    while (conta > 0 && resto >= iov->iov_len) {
      resto -= iov->iov_len;
      ++iov;
      --conta;
    }
    if (conta > 0) {
      iov->iov_base = static_cast<char*>(iov->iov_base) + resto;
      iov->iov_len -= resto;
    }
  }
}

}  // namespace quibra
