#pragma once
// What the bridge needs from the desktop, kept narrow so that the commands run
// and are tested without a display. src/shell implements it on GTK/WebKitGTK.
// Every callback is called exactly once, on the main thread (the fake in the
// tests may call it at once).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/errore.h"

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

class Desktop {
 public:
  using Png = std::vector<unsigned char>;
  using Scelta = std::function<void(std::optional<std::filesystem::path>)>;
  using Istantanea = std::function<void(std::optional<Png> png, std::optional<std::string> errore)>;

  virtual ~Desktop() = default;

  // The save panel: a sheet on the window when there is one, else modal.
  // contentType (a MIME type) restricts the choice when present. `chosen`
  // receives the confirmed path, or nothing when the user cancels.
  virtual void savePanel(const std::string& proposedName,
                         const std::optional<std::filesystem::path>& initialFolder,
                         const std::optional<std::string>& contentType, Scelta chosen) = 0;
  // Opens a URL, or a folder given as a file:// URI, with the default
  // application; the outcome is not reported.
  virtual void openURI(const std::string& uri) = 0;
  // Moves the file to the user's trash; fails with the error's own message
  // (see spostaNelCestino for the GIO implementation).
  virtual Errore trash(const std::filesystem::path& file) = 0;
  // Re-reads the preferences and applies the window theme; nothing without a window.
  virtual void refreshTheme() = 0;
  // The normal quit path (asks the page first when it reports a running job).
  virtual void quit() = 0;
  // Runs fn later as its own task on the main loop.
  virtual void later(std::function<void()> fn) = 0;

  virtual bool hasWindow() const = 0;
  virtual bool hasWebView() const = 0;
  // PNG of the web view's visible area, or WebKit's error text when it gave one.
  virtual void snapshot(Istantanea done) = 0;
  // Raises and focuses the window, then delivers the events with the fixed
  // pacing; done() after the last one.
  virtual void playInput(std::vector<InputEvent> events, std::function<void()> done) = 0;
};

}  // namespace quibra
