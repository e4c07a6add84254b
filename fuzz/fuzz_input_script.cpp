// The self-test input script (the argument of selftest_input) as the events
// the shell will play.
//
// Asserted: a script is refused exactly when it is not a JSON array of
// objects; otherwise each step gives the events of its kind in order (click
// 2, drag 10, key 2 when its code fits 16 bits, text 2 per character,
// anything else none), every key down is followed by its key up with the same
// fields, a drag ends where it says, and a text step's events carry one
// user-perceived character each, which together spell the text in NFC.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "base/unicode.h"
#include "bridge/copione_input.h"

using namespace quibra;
using json = nlohmann::json;
using T = InputEvent::Type;

namespace {

std::string testo(const json& o, const char* k) {
  auto it = o.find(k);
  return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

double numero(const json& o, const char* k) {
  auto it = o.find(k);
  if (it == o.end()) return 0;
  if (it->is_boolean()) return it->get<bool>() ? 1 : 0;
  return it->is_number() ? it->get<double>() : 0;
}

bool coppia(const InputEvent& giu, const InputEvent& su) {
  return giu.type == T::KeyDown && su.type == T::KeyUp && giu.keycode == su.keycode &&
         giu.chars == su.chars && giu.cmd == su.cmd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  auto ev = eventiDaCopione(in);
  const json j = json::parse(in.begin(), in.end(), nullptr, false);
  bool valido = j.is_array();
  if (valido)
    for (const auto& p : j) valido = valido && p.is_object();
  if (ev.has_value() != valido) std::abort();
  if (!ev) return 0;

  std::size_t i = 0;
  auto prendi = [&]() -> const InputEvent& {
    if (i >= ev->size()) std::abort();
    return (*ev)[i++];
  };
  for (const auto& p : j) {
    const std::string t = testo(p, "t");
    if (t == "click") {
      const auto &a = prendi(), &b = prendi();
      if (a.type != T::MouseDown || b.type != T::MouseUp || a.x != b.x || a.y != b.y) std::abort();
    } else if (t == "drag") {
      if (prendi().type != T::MouseDown) std::abort();
      for (int k = 0; k < 8; ++k)
        if (prendi().type != T::MouseDrag) std::abort();
      const auto& su = prendi();
      if (su.type != T::MouseUp || su.x != numero(p, "x1") || su.y != numero(p, "y1")) std::abort();
    } else if (t == "key") {
      const double code = numero(p, "code");
      if (!(code > -1 && code < 65536)) continue;
      const auto &a = prendi(), &b = prendi();
      if (!coppia(a, b) || a.keycode != static_cast<std::uint16_t>(std::trunc(code)) ||
          a.chars != testo(p, "chars"))
        std::abort();
    } else if (t == "text") {
      const std::string s = testo(p, "s");
      const std::string composto = nfc(s).value_or(s);
      std::string scritto;
      for (std::size_t g = grafemi(composto).size(); g > 0; --g) {
        const auto &a = prendi(), &b = prendi();
        if (!coppia(a, b) || a.keycode != 0 || a.cmd || grafemi(a.chars).size() != 1) std::abort();
        scritto += a.chars;
      }
      if (scritto != composto) std::abort();
    }
  }
  if (i != ev->size()) std::abort();
  return 0;
}
