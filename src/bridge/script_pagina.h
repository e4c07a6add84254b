#pragma once
// The page script installed at document start: window.pywebview.api with one
// function per bridge command, each posting its body as JSON text.
#include <string>
#include <string_view>
#include <vector>

namespace quibra {

// Over the given command names (the bridge's own list by default).
std::string paginaScript(const std::vector<std::string_view>& comandi);
std::string paginaScript();

}  // namespace quibra
