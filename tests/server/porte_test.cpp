// Which port the server takes when the first ones are in use.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "banco.h"
#include "server/local_server.h"

namespace quibra {
namespace {

using namespace banco;

std::string scambioSu(std::uint16_t port) {
  return scambio("GET /?k=" + kToken + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n",
                 port);
}

// The first port is held by another socket before start, so the server must report first + 1, the
// next one up.
TEST(Porte, FirstPortTakenMovesToTheNext) {
  prepara();
  const std::uint16_t first = portaLibera(30);
  const int preso = occupa(first);
  ASSERT_GE(preso, 0);
  LocalServer server(banco::impostazioni());
  ASSERT_TRUE(server.start(first));
  // A request whose Host names `first`, where the server is not listening, gets 403 even without a
  // token or cookie. Only the bound port passes the Host check.
  EXPECT_EQ(server.port(), first + 1);
  // The Host check follows the port actually bound.
  EXPECT_EQ(scambioSu(server.port()).substr(0, 22), "HTTP/1.1 303 See Other");
  EXPECT_EQ(scambio("GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(first) + "\r\n\r\n", server.port()),
            atteso("403 Forbidden", "text/plain", 0));
  ::close(preso);
}

TEST(Porte, AllThirtyTakenFallsBackToASystemPort) {
  prepara();
  const std::uint16_t first = portaLibera(30);
  std::vector<int> presi;
  for (int i = 0; i < 30; ++i) {
    presi.push_back(occupa(static_cast<std::uint16_t>(first + i)));
    ASSERT_GE(presi.back(), 0);
  }
  LocalServer server(banco::impostazioni());
  ASSERT_TRUE(server.start(first));
  EXPECT_NE(server.port(), 0);
  EXPECT_TRUE(server.port() < first || server.port() >= first + 30) << server.port();
  // The fallback port also serves the token exchange, with the Host naming that port.
  EXPECT_EQ(scambioSu(server.port()).substr(0, 22), "HTTP/1.1 303 See Other");
  for (int s : presi) ::close(s);
}

}  // namespace
}  // namespace quibra
