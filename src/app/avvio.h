#pragma once
// Start-up: computes the values the process runs with, once, in their fixed
// order. Everything built later receives what it needs from them.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/ambiente.h"
#include "app/luoghi.h"
#include "app/modo_selftest.h"
#include "base/errore.h"
#include "package/pacco.h"
#include "server/local_server.h"
#include "server/pagina.h"

namespace quibra {

struct ValoriAvvio {
  std::filesystem::path appRoot;  // <resources>/app/
  Ambiente env;                   // empty in a distribution build
  Luoghi luoghi;
  ModoSelftest selftest;
  bool debug = false;                           // QUIBRA_DEBUG: the web inspector
  std::string uiLang;                           // the first interface language
  std::filesystem::path paccoURL;               // <resources>/app.pak
  std::shared_ptr<const PaccoSigillato> pacco;  // opened package, or null
  bool conChiave = false;                       // the build carries key pieces
  bool paginaRotta = false;                     // key pieces present, package not open
  std::string gettone;                          // 48 lower-case hex characters
  std::string CSP;
  std::map<std::string, std::string> mimeTypes;
  std::string siteBase;
  std::string bridgeJS;

  // Where the server reads pages from, and its whole settings.
  FontePagine pagine() const;
  ImpostazioniServer impostazioniServer() const;
};

// <folder of the executable>/../share/quibra, when it exists.
std::optional<std::filesystem::path> resourceDir();

// 24 bytes from the system's secure generator as 48 lower-case hex digits;
// nullopt when the generator fails.
std::optional<std::string> creaGettone();

// The site base: QUIBRA_SITO only when it starts with "http://127.0.0.1:".
std::string sceltaSiteBase(const Ambiente& env);

// Every start-up step over the given resource directory and environment; the
// page script is the bridge's (the layer above knows its commands). Fails
// when the process must stop (no secure random bytes).
Errore avvio(const std::filesystem::path& resources, char** environ, std::string scriptPagina,
             ValoriAvvio& out);

}  // namespace quibra
