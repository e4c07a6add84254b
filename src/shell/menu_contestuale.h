#pragma once
// Which items of the page's context menu stay: a pure decision over the
// items' WebKit actions, so it can be tested without a display.
#include <vector>

namespace quibra {

struct VoceContesto {
  int azione = 0;  // a WebKitContextMenuAction
  bool separatore = false;
};

// For each item, whether it stays. Editing items stay (and Inspect Element
// with debug); separators stay only between two kept groups.
std::vector<bool> vociContestoTenute(const std::vector<VoceContesto>& voci, bool debug);

}  // namespace quibra
