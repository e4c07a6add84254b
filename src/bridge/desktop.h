#pragma once
// What the page's commands need from the desktop, kept narrow so that they
// run and are tested without a display (the self-test's needs are apart, in
// desktop_selftest.h). src/shell implements it on GTK/WebKitGTK.
// Every callback is called exactly once, on the main thread (the fake in the
// tests may call it at once).
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "base/errore.h"

namespace quibra {

class Desktop {
 public:
  using Scelta = std::function<void(std::optional<std::filesystem::path>)>;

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
  // Runs fn later as its own task on the main loop.
  virtual void later(std::function<void()> fn) = 0;
};

}  // namespace quibra
