#pragma once
#include <string>

namespace quibra {

// A random (version 4) UUID in canonical upper-case form, 36 characters.
std::string nuovoIdentificatore();

}  // namespace quibra
