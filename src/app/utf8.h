#pragma once
// Strict UTF-8 validity (no overlong forms, surrogates or values past U+10FFFF).
#include <string_view>

namespace quibra {

bool utf8Valido(std::string_view s);

}  // namespace quibra
