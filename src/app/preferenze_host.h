#pragma once
// The two preference keys the host itself reads ("quibra-lang", "quibra-theme").
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quibra {

// The string value of `key` in the preferences text, when the text is JSON
// whose top level is an object and the member is a string.
std::optional<std::string> preferenzaTesto(const std::optional<std::string>& text, std::string_view key);
// The same, read afresh from the preferences file.
std::optional<std::string> preferenzaTesto(const std::filesystem::path& prefsFile, std::string_view key);

}  // namespace quibra
