#pragma once
// Small UTF-8 text helpers shared by the server and the bridge.
#include <string_view>

namespace quibra {

// Strict validity: no overlong forms, surrogates or values past U+10FFFF.
bool utf8Valido(std::string_view s);
// Without spaces and tabs (Unicode space separators and the tab) at both ends.
std::string_view tagliaSpazi(std::string_view s);

}  // namespace quibra
