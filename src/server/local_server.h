#pragma once
// The loopback HTTP server that serves the web application to the web view:
// it listens on 127.0.0.1 only and answers one request per connection.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "server/pagina.h"

namespace quibra {

// What a server needs to answer: fixed when it is built, read by its threads
// without locks.
struct ImpostazioniServer {
  std::string gettone;  // the access token of this launch
  std::string csp;      // the Content-Security-Policy of every response
  std::map<std::string, std::string> mimeTypes;
  FontePagine pagine;
};

class LocalServer {
 public:
  explicit LocalServer(ImpostazioniServer impostazioni)
      : impostazioni_(std::make_shared<const ImpostazioniServer>(std::move(impostazioni))) {}
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;
  // The listening socket stays open and its accept thread runs on, holding
  // its own reference to the settings: both belong to the process.
  ~LocalServer() = default;

  // Binds 127.0.0.1 at `first`, the 29 ports after it, then a port the system
  // picks; starts the accept thread. `first` must be at most 65505.
  bool start(std::uint16_t first);
  // The bound port; 0 until start succeeds.
  std::uint16_t port() const { return port_; }

  // Serves one request on `fd` and closes it.
  static void handle(int fd, std::uint16_t port, const ImpostazioniServer& s);
  // Writes one whole response; does not close `fd`.
  static void respond(int fd, int status, std::string_view reason, std::span<const unsigned char> body,
                      std::string_view contentType, bool head, std::string_view csp,
                      std::string_view extra = {});

  // How long a connection may stay silent while its header block is
  // incomplete before it is closed without a response. Tests shorten it.
  static inline std::atomic<int> attesaMs{10000};

 private:
  // The accept thread's body. It takes the socket, port and settings by
  // value, so it never touches this object.
  static void acceptLoop(int fd, std::uint16_t port, std::shared_ptr<const ImpostazioniServer> s);

  std::shared_ptr<const ImpostazioniServer> impostazioni_;
  int fd = -1;
  std::uint16_t port_ = 0;
};

}  // namespace quibra
