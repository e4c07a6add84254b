#pragma once
// Start-up: computes the process-wide values in their fixed order.
#include <array>
#include <filesystem>
#include <optional>
#include <string>

namespace quibra {

// <folder of the executable>/../share/quibra, when it exists.
std::optional<std::filesystem::path> resourceDir();

// 24 bytes from the system's secure generator as 48 lower-case hex digits;
// nullopt when the generator fails.
std::optional<std::string> creaGettone();

// The page script installed at document start.
std::string paginaScript();

// siteBase from env (QUIBRA_SITO only when it starts with "http://127.0.0.1:").
std::string sceltaSiteBase();

// Steps 1 to 11 over the given resource directory. Returns an error text when
// the process must stop (no secure random bytes).
std::optional<std::string> avvio(const std::filesystem::path& resources, char** environ);

}  // namespace quibra
