// Prints the bridge's page commands, one per line, so that tests outside C++
// (the end-to-end page checks) compare with the one list.
#include <cstdio>

#include "bridge/bridge.h"

int main() {
  for (auto n : quibra::Bridge::nomiComandi()) std::printf("%.*s\n", static_cast<int>(n.size()), n.data());
  return 0;
}
