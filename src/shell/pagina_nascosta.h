#pragma once
// A hidden, minimised or covered window keeps its page at full speed.
#include <webkit2/webkit2.h>

namespace quibra {

// Switches off WebKit's slowing of pages that are not visible.
void velocitaPienaNascosta(WebKitSettings* settings);

}  // namespace quibra
