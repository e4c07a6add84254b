#pragma once
// A self-test input script (JSON array of steps) as the list of events to play.
#include <optional>
#include <string_view>
#include <vector>

#include "bridge/desktop_selftest.h"

namespace quibra {

// nullopt when the text is not JSON or not an array whose elements are all
// objects. Steps of an unknown kind are skipped, and so is a "key" step whose
// "code" is not a finite number in (-1, 65536): no key code can carry it.
std::optional<std::vector<InputEvent>> eventiDaCopione(std::string_view json);

}  // namespace quibra
