#pragma once
// Process-wide values, written once at start-up in this order (only uiLang is
// written again later, on the main thread). The server's threads read them
// without locks because start-up fixes them before any thread exists.
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace quibra {

class PaccoSigillato;

extern std::filesystem::path appRoot;           // <resources>/app/
extern std::map<std::string, std::string> env;  // empty in a distribution build
extern std::string uiLang;                      // "it", "en", "de" or "fr"
extern std::filesystem::path paccoURL;          // <resources>/app.pak
extern std::unique_ptr<PaccoSigillato> pacco;   // opened package, or null
extern bool paginaRotta;                        // key pieces present, package not open
extern std::string gettone;                     // 48 lower-case hex characters
extern std::string CSP;
extern std::map<std::string, std::string> mimeTypes;
extern std::string siteBase;
extern std::string bridgeJS;

// True when env holds the name (whatever its value, even empty).
bool envHas(const std::string& name);
// The value, or the empty text when absent.
std::string envGet(const std::string& name);

}  // namespace quibra
