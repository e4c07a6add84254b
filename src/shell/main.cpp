#include <cstdio>

#include "app/avvio.h"

extern char** environ;

int main() {
  auto res = quibra::resourceDir();
  if (!res) {
    std::fputs("quibra: resource directory not found\n", stderr);
    return 1;
  }
  if (auto e = quibra::avvio(*res, environ)) {
    std::fprintf(stderr, "%s\n", e->c_str());
    return 1;
  }
  std::puts("quibra: the desktop shell is not yet runnable; the core started.");
  return 0;
}
