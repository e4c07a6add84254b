#include "app/preferenze_host.h"

#include <nlohmann/json.hpp>

#include "base/file_atomico.h"

namespace quibra {

std::optional<std::string> preferenzaTesto(const std::optional<std::string>& text, std::string_view key) {
  if (!text) return std::nullopt;
  auto j = nlohmann::json::parse(*text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  auto it = j.find(key);
  if (it == j.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::optional<std::string> preferenzaTesto(const std::filesystem::path& prefsFile, std::string_view key) {
  return preferenzaTesto(leggiFile(prefsFile), key);
}

}  // namespace quibra
