#pragma once
// Interface language and four-language texts.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quibra {

inline constexpr const char* kLingue[] = {"it", "en", "de", "fr"};

// The language from the preferences file, else the system's, else "en".
std::string linguaApp(const std::filesystem::path& prefsFile);
// The same decision over explicit inputs: the preferences file's bytes (if it
// could be read) and the system's preferred languages in order.
std::string linguaDa(const std::optional<std::string>& prefsBytes, const std::vector<std::string>& sistema);
// GLib's language names (LANGUAGE, LC_ALL, LC_MESSAGES, LANG).
std::vector<std::string> lingueSistema();

// Picks the variant for the interface language `lang`; English for any other value.
std::string L(std::string_view lang, std::string_view it, std::string_view en, std::string_view de,
              std::string_view fr);

}  // namespace quibra
