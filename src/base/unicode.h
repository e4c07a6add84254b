#pragma once
// The few Unicode operations the bridge needs, on UTF-8 text (utf8proc).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/utf8.h"

namespace quibra {

// Normalization Form C; nullopt when the text is not valid UTF-8.
std::optional<std::string> nfc(std::string_view s);
// Extended grapheme clusters (what the user sees as characters), in order.
// A byte that is not part of valid UTF-8 is a cluster of its own.
std::vector<std::string_view> grafemi(std::string_view s);
std::size_t contaGrafemi(std::string_view s);
// The first n clusters.
std::string_view primiGrafemi(std::string_view s, std::size_t n);
// Lower case, scalar by scalar (invalid bytes kept as they are).
std::string minuscolo(std::string_view s);

}  // namespace quibra
