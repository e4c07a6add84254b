/*
 * Turns the process's null-terminated "NAME=value" array into a map; a distribution build or null
 * array gives an empty one.
 */
#include "app/ambiente.h"

#include "quibra/config.h"

namespace quibra {

Ambiente Ambiente::daProcesso(char** environ_) {
  std::map<std::string, std::string> v;
  if (!QUIBRA_DISTRIBUTION && environ_) {
    for (char** e = environ_; *e; ++e) {
      std::string kv(*e);
      auto eq = kv.find('=');
      if (eq == std::string::npos) continue;
      // emplace keeps the first value of a repeated name.
      v.emplace(kv.substr(0, eq), kv.substr(eq + 1));
    }
  }
  return Ambiente(std::move(v));
}

}  // namespace quibra
