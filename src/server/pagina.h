#pragma once
// Page lookup, the MIME table and the Content-Security-Policy.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "package/pacco.h"

namespace quibra {

extern const std::string kDefaultCSP;

// Where pages come from: the opened package; else, in a build without key
// pieces, the web root; else (key pieces but no package) nowhere.
struct FontePagine {
  std::shared_ptr<const PaccoSigillato> pacco;
  bool conChiave = false;
  std::filesystem::path webRoot;

  std::optional<Bytes> leggi(std::string_view name) const;
};

// Web-root lookup alone: absent for the root itself and anything outside it.
std::optional<Bytes> leggiDaWebRoot(std::string_view name, const std::filesystem::path& root);

std::string caricaCSP(const FontePagine& pagine);
std::string cspDa(const std::optional<Bytes>& headers);

std::map<std::string, std::string> tabellaMime();
std::string tipoMime(std::string_view component, const std::map<std::string, std::string>& tabella);

}  // namespace quibra
