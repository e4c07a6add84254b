/*
 * Defines the process-wide values declared in the header; uiLang stays "en" until start-up chooses
 * one.
 */
#include "app/valori.h"

#include "package/pacco.h"

namespace quibra {

std::filesystem::path appRoot;
std::map<std::string, std::string> env;
std::string uiLang = "en";
std::filesystem::path paccoURL;
std::unique_ptr<PaccoSigillato> pacco;
bool paginaRotta = false;
std::string gettone;
std::string CSP;
std::map<std::string, std::string> mimeTypes;
std::string siteBase;
std::string bridgeJS;

bool envHas(const std::string& name) { return env.find(name) != env.end(); }

std::string envGet(const std::string& name) {
  auto it = env.find(name);
  // An absent name and an empty value both give "", so envHas is needed to tell them apart.
  return it == env.end() ? std::string() : it->second;
}

}  // namespace quibra
