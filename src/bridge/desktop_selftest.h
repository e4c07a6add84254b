#pragma once
// What the self-test commands need from the desktop, apart from Desktop: they
// are added only in self-test mode, and the page's own commands never need
// any of this. src/selftest implements it on GTK/WebKitGTK. Every callback
// is called exactly once, on the main thread (a fake may call it at once).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quibra {

// One synthetic input event. Points are in web-view coordinates (origin at
// the top-left corner, y down); keycode is the macOS virtual key code that
// page test scripts are written with; cmd stands for the platform's command
// modifier (Control on Linux).
struct InputEvent {
  enum class Type { MouseDown, MouseUp, MouseDrag, KeyDown, KeyUp };
  Type type = Type::MouseDown;
  double x = 0;
  double y = 0;
  std::uint16_t keycode = 0;
  std::string chars;  // UTF-8; one grapheme cluster for "text" steps
  bool cmd = false;

  bool operator==(const InputEvent&) const = default;
};

class DesktopSelftest {
 public:
  using Png = std::vector<unsigned char>;
  using Istantanea = std::function<void(std::optional<Png> png, std::optional<std::string> errore)>;

  virtual ~DesktopSelftest() = default;

  virtual bool hasWindow() const = 0;
  virtual bool hasWebView() const = 0;
  // PNG of the web view's visible area, or WebKit's error text when it gave one.
  virtual void snapshot(Istantanea done) = 0;
  // Raises and focuses the window, then delivers the events with the fixed
  // pacing; done() after the last one.
  virtual void playInput(std::vector<InputEvent> events, std::function<void()> done) = 0;
  // The normal quit path, run later as its own task on the main loop, so
  // that a reply sent just before reaches the page first.
  virtual void quit() = 0;
};

}  // namespace quibra
