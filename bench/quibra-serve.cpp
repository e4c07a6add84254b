// quibra-serve: the app's loopback server without a window, for benchmarks
// and black-box tests. Development tool only; never installed.
//   quibra-serve            serve this build's resources (bin/../share/quibra)
//   quibra-serve FILE.pak   serve a package sealed with this build's key
//   quibra-serve WEBROOT    serve a folder from disk, whatever the build
// Prints "PORT TOKEN" as its first line and serves until SIGTERM (or SIGINT).
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/avvio.h"
#include "app/chiavi.h"
#include "package/pacco.h"
#include "server/local_server.h"
#include "server/pagina.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace quibra;

namespace {
int errore(const std::string& msg) {
  std::fprintf(stderr, "quibra-serve: %s\n", msg.c_str());
  return 1;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
    std::fputs("usage: quibra-serve [FILE.pak | WEBROOT]\n", stderr);
    return 2;
  }
  // Every thread inherits the mask, so only sigwait below sees these.
  sigset_t fine;
  sigemptyset(&fine);
  sigaddset(&fine, SIGTERM);
  sigaddset(&fine, SIGINT);
  pthread_sigmask(SIG_BLOCK, &fine, nullptr);

  const fs::path arg = argc == 2 ? fs::path(argv[1]) : fs::path();
  std::error_code ec;
  fs::path risorse;
  if (arg.empty()) {
    auto r = resourceDir();
    if (!r) return errore("no resource folder next to this build (bin/../share/quibra)");
    risorse = *r;
  } else {
    if (!fs::exists(arg, ec)) return errore(arg.string() + " does not exist");
    risorse = fs::absolute(arg, ec).parent_path();
  }
  // No page script here: this server has no web view.
  ValoriAvvio v;
  if (auto e = avvio(risorse, environ, {}, v)) return errore(*e);

  if (!arg.empty() && fs::is_directory(arg, ec)) {
    // A folder is served as a web root, even by a build that carries key pieces.
    v.appRoot = fs::canonical(arg, ec) / "";
    if (ec) return errore("cannot resolve " + arg.string());
    v.pacco.reset();
    v.conChiave = false;
    v.paginaRotta = false;
  } else if (!arg.empty()) {
    v.paccoURL = fs::absolute(arg, ec);
    v.pacco = apriPacco(v.paccoURL, PACCO_A, PACCO_B);
    if (!v.pacco)
      return errore(arg.string() +
                    " does not open: it must be sealed with this build's key (build/private/package.key), "
                    "and the build must carry key pieces");
    v.paginaRotta = false;
  } else if (v.paginaRotta) {
    return errore(v.paccoURL.string() + " does not open with this build's key");
  }
  v.CSP = caricaCSP(v.pagine());

  LocalServer server(v.impostazioniServer());
  if (!server.start(8757)) return errore("no loopback port could be bound");
  std::printf("%u %s\n", static_cast<unsigned>(server.port()), v.gettone.c_str());
  std::fflush(stdout);

  int sig = 0;
  while (sigwait(&fine, &sig) != 0) {
  }
  // Workers may be mid-response: leave without running destructors under them.
  std::fflush(nullptr);
  ::_exit(0);
}
