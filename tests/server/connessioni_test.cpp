// How connections are read, answered and closed: pieces, oversize requests,
// clients that leave early or say nothing, many clients at once.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "banco.h"
#include "server/local_server.h"

namespace quibra {
namespace {

using namespace banco;
using namespace std::chrono_literals;

std::string host() { return "Host: 127.0.0.1:" + std::to_string(porta()) + "\r\n"; }
std::string cookie() { return "Cookie: quibra=" + kToken + "\r\n"; }
std::string appJs() {
  const std::string c = contenuto("assets/app.js");
  return atteso("200 OK", "text/javascript; charset=utf-8", c.size(), {}, c);
}

// Waits until the process holds no more than `n` descriptors again (the server closes its
// side after the client has seen the response).
bool tornaA(int n) {
  for (int i = 0; i < 500; ++i) {
    if (descrittoriAperti() <= n) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

TEST(Connessioni, RequestInSmallPiecesIsAssembled) {
  const std::string req = "GET /assets/app.js HTTP/1.1\r\n" + host() + cookie() + "\r\n";
  for (std::size_t passo : {1u, 3u}) {
    int s = connetti(porta());
    ASSERT_GE(s, 0);
    for (std::size_t i = 0; i < req.size(); i += passo) {
      ASSERT_TRUE(inviaTutto(s, std::string_view(req).substr(i, passo)));
      std::this_thread::sleep_for(2ms);
    }
    EXPECT_EQ(leggiTutto(s), appJs()) << "pieces of " << passo;
    ::close(s);
  }
}

TEST(Connessioni, HeaderBlockWithoutEndIsCutAndParsed) {
  // 70000 bytes without a blank line; the client keeps its side open, so an
  // answer can only come from cutting the read past 65535 bytes.
  std::string req = "GET /assets/app.js HTTP/1.1\r\n" + host() + cookie() + "X-Pad: ";
  req.resize(70000, 'a');
  int s = connetti(porta());
  ASSERT_GE(s, 0);
  ASSERT_TRUE(inviaTutto(s, req));
  bool errore = true;
  EXPECT_EQ(leggiTutto(s, &errore), appJs());
  EXPECT_FALSE(errore);
  ::close(s);
}

TEST(Connessioni, ClientClosingBeforeTheBlankLineIsParsed) {
  int s = connetti(porta());
  ASSERT_GE(s, 0);
  ASSERT_TRUE(inviaTutto(s, "GET /assets/app.js HTTP/1.1\r\n" + host() + "Cookie: quibra=" + kToken));
  ::shutdown(s, SHUT_WR);
  EXPECT_EQ(leggiTutto(s), appJs());
  ::close(s);
}

TEST(Connessioni, ResponseSurvivesUnreadRequestBytes) {
  // A body the server never reads must not turn its answer into a reset.
  std::string req = "POST /upload HTTP/1.1\r\n" + host() + cookie() + "Content-Length: 400000\r\n\r\n";
  req.append(400000, 'x');
  int s = connetti(porta());
  ASSERT_GE(s, 0);
  std::thread invio([&] { inviaTutto(s, req); });
  bool errore = true;
  const std::string r = leggiTutto(s, &errore);
  invio.join();
  EXPECT_EQ(r, atteso("405 Method Not Allowed", "text/plain", 0));
  EXPECT_FALSE(errore);
  ::close(s);
}

TEST(Connessioni, ClientsThatLeaveEarlyCostNothing) {
  porta();
  const int prima = descrittoriAperti();
  // Connect and close at once.
  for (int i = 0; i < 20; ++i) {
    int s = connetti(porta());
    ASSERT_GE(s, 0);
    ::close(s);
  }
  // Vanish while a response larger than the socket buffers is being written.
  const std::string big = "GET /big.js HTTP/1.1\r\n" + host() + cookie() + "\r\n";
  for (int i = 0; i < 5; ++i) {
    int s = connetti(porta(), 4096);
    ASSERT_GE(s, 0);
    ASSERT_TRUE(inviaTutto(s, big));
    char buf[16384];
    ASSERT_GT(::recv(s, buf, sizeof buf, 0), 0);
    ::close(s);
  }
  // Requests answered without a response, and ordinary ones.
  EXPECT_EQ(scambio("GET\r\n\r\n"), "");
  EXPECT_EQ(scambio("GET /assets/app.js HTTP/1.1\r\n" + host() + cookie() + "\r\n"), appJs());
  EXPECT_TRUE(tornaA(prima)) << descrittoriAperti() << " descriptors open, " << prima << " before";

  // The large entry still goes out whole to a client that reads it.
  const std::string c = contenuto("big.js");
  EXPECT_EQ(scambio(big), atteso("200 OK", "text/javascript; charset=utf-8", c.size(), {}, c));
}

TEST(Connessioni, SilentClientIsClosedWithoutResponse) {
  porta();
  LocalServer::attesaMs = 300;
  int muto = connetti(porta());
  int mezzo = connetti(porta());
  ASSERT_GE(muto, 0);
  ASSERT_GE(mezzo, 0);
  ASSERT_TRUE(inviaTutto(mezzo, "GET / HTTP/1.1\r\n" + host()));
  for (int s : {muto, mezzo}) {
    bool errore = true;
    EXPECT_EQ(leggiTutto(s, &errore), "");
    EXPECT_FALSE(errore) << "closed by the server, not by the client's own time-out";
    ::close(s);
  }
  LocalServer::attesaMs = 10000;
}

TEST(Connessioni, IdleClientsDoNotDelayOthers) {
  porta();
  const int prima = descrittoriAperti();
  std::vector<int> fermi;
  for (int i = 0; i < 200; ++i) {
    int s = connetti(porta());
    ASSERT_GE(s, 0);
    if (i % 2) inviaTutto(s, "GET / HTTP/1.1\r\n");
    fermi.push_back(s);
  }
  EXPECT_EQ(scambio("GET /assets/app.js HTTP/1.1\r\n" + host() + cookie() + "\r\n"), appJs());
  for (int s : fermi) ::close(s);
  // Their workers answer and close too; the process must not end under them.
  EXPECT_TRUE(tornaA(prima));
}

double cpuSecondi() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

TEST(Connessioni, OutOfDescriptorsNeitherSpinsNorStops) {
  // One exchange first, so that nothing the server does once is left to run
  // while the descriptors are counted and taken.
  ASSERT_EQ(scambio("GET /assets/app.js HTTP/1.1\r\n" + host() + cookie() + "\r\n"), appJs());
  rlimit prima{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &prima), 0);
  const int aperti = descrittoriAperti() - 1;  // less the one that counted them
  rlimit stretto = prima;
  stretto.rlim_cur = static_cast<rlim_t>(aperti + 16);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &stretto), 0);
  // Take every free descriptor, whatever the process inherited, then give one
  // back to a client: the server is left with a waiting connection and none to
  // accept it into.
  std::vector<int> riempitivi;
  for (int d; (d = ::dup(2)) >= 0;) riempitivi.push_back(d);
  ASSERT_EQ(errno, EMFILE);
  ASSERT_FALSE(riempitivi.empty());
  ::close(riempitivi.back());
  riempitivi.pop_back();
  const int cliente = connetti(porta());
  ASSERT_GE(cliente, 0);
  std::this_thread::sleep_for(100ms);
  const double cpu0 = cpuSecondi();
  const auto t0 = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(500ms);
  const double cpu = cpuSecondi() - cpu0;
  const double muro = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  for (int d : riempitivi) ::close(d);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &prima), 0);
  EXPECT_LT(cpu, muro / 2) << "the accept loop spins while descriptors are exhausted";

  // Once descriptors are available the waiting client is served.
  ASSERT_TRUE(inviaTutto(cliente, "GET /assets/app.js HTTP/1.1\r\n" + host() + cookie() + "\r\n"));
  EXPECT_EQ(leggiTutto(cliente), appJs());
  ::close(cliente);
  EXPECT_TRUE(tornaA(aperti + 1));
}

TEST(Connessioni, ListensOnlyOn127001) {
  int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(s, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(porta());
  a.sin_addr.s_addr = htonl(0x7F000002);  // 127.0.0.2
  EXPECT_NE(::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  EXPECT_EQ(errno, ECONNREFUSED);
  ::close(s);
}

}  // namespace
}  // namespace quibra
