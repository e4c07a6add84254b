// Prints the commands the page script defines in self-test mode, one per
// line, so that tests outside C++ (the end-to-end page checks, which run in
// that mode) compare with the one list.
#include <cstdio>

#include "bridge/script_pagina.h"

int main() {
  quibra::ModoSelftest selftest;
  selftest.attivo = true;
  for (auto n : quibra::comandiDellaPagina(selftest))
    std::printf("%.*s\n", static_cast<int>(n.size()), n.data());
  return 0;
}
