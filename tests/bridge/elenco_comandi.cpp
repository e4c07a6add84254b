// Prints the commands the page script defines, one per line, so that tests
// outside C++ (the end-to-end page checks) compare with the one list.
#include <cstdio>

#include "bridge/script_pagina.h"

int main() {
  for (auto n : quibra::comandiDellaPagina()) std::printf("%.*s\n", static_cast<int>(n.size()), n.data());
  return 0;
}
