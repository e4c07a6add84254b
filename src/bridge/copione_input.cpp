/*
 * Turns a self-test input script, a JSON array of step objects, into the flat event list that
 * DesktopSelftest::playInput plays. Every element is checked to be an object before any event is
 * built, so a malformed script yields nothing rather than a partial list. Each step then expands
 * into press and release events according to its "t" kind.
 */
#include "bridge/copione_input.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "base/unicode.h"

namespace quibra {

namespace {
using json = nlohmann::json;

// Coordinates and codes: a number, or a boolean as 1 or 0; anything else 0.
double numero(const json& o, const char* k) {
  auto it = o.find(k);
  if (it == o.end()) return 0;
  if (it->is_number()) return it->get<double>();
  if (it->is_boolean()) return it->get<bool>() ? 1 : 0;
  return 0;
}

std::string testo(const json& o, const char* k) {
  auto it = o.find(k);
  return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

InputEvent mouse(InputEvent::Type t, double x, double y) {
  InputEvent e;
  e.type = t;
  e.x = x;
  e.y = y;
  return e;
}

InputEvent tasto(InputEvent::Type t, std::uint16_t code, std::string chars, bool cmd) {
  InputEvent e;
  e.type = t;
  e.keycode = code;
  e.chars = std::move(chars);
  e.cmd = cmd;
  return e;
}
}  // namespace

std::optional<std::vector<InputEvent>> eventiDaCopione(std::string_view text) {
  json script = json::parse(text.begin(), text.end(), nullptr, false);
  // With allow_exceptions false, bad text gives a discarded value instead of throwing.
  if (script.is_discarded() || !script.is_array()) return std::nullopt;
  for (const auto& passo : script)
    if (!passo.is_object()) return std::nullopt;

  using T = InputEvent::Type;
  std::vector<InputEvent> ev;
  for (const auto& p : script) {
    std::string t = testo(p, "t");
    if (t == "click") {
      double x = numero(p, "x"), y = numero(p, "y");
      ev.push_back(mouse(T::MouseDown, x, y));
      ev.push_back(mouse(T::MouseUp, x, y));
    } else if (t == "drag") {
      double x0 = numero(p, "x0"), y0 = numero(p, "y0"), x1 = numero(p, "x1"), y1 = numero(p, "y1");
      ev.push_back(mouse(T::MouseDown, x0, y0));
      // A drag moves in eight equal steps after the press. From (0,0) to (80,40) it passes (10,5),
      // (20,10) and so on, so the last drag lands on the release point.
      for (int k = 1; k <= 8; ++k)
        ev.push_back(mouse(T::MouseDrag, x0 + k * (x1 - x0) / 8, y0 + k * (y1 - y0) / 8));
      ev.push_back(mouse(T::MouseUp, x1, y1));
    } else if (t == "key") {
      double code = numero(p, "code");
      // The bounds admit exactly the values that truncate into 0..65535: -0.5 becomes 0 and
      // 65535.9 becomes 65535. A missing code reads as 0.
      if (!std::isfinite(code) || code <= -1 || code >= 65536) continue;
      auto c = static_cast<std::uint16_t>(std::trunc(code));
      std::string chars = testo(p, "chars");
      auto cmd = p.find("cmd");
      bool conCmd = cmd != p.end() && cmd->is_boolean() && cmd->get<bool>();
      ev.push_back(tasto(T::KeyDown, c, chars, conCmd));
      ev.push_back(tasto(T::KeyUp, c, chars, conCmd));
    } else if (t == "text") {
      std::string s = testo(p, "s");
      // If NFC fails, the raw text is kept. Each grapheme cluster is sent as one press with key
      // code 0 and no modifier.
      std::string composto = nfc(s).value_or(s);
      for (auto g : grafemi(composto)) {
        ev.push_back(tasto(T::KeyDown, 0, std::string(g), false));
        ev.push_back(tasto(T::KeyUp, 0, std::string(g), false));
      }
    }
  }
  return ev;
}

}  // namespace quibra
