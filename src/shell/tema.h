#pragma once
// Window theme from the preferences key "quibra-theme".
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <optional>
#include <string>

namespace quibra {

// Applies the light or dark variant and the background colours to the window
// (and its web view), as the preferences file asks; nothing when window is null.
void aspettoFinestra(GtkWidget* window, WebKitWebView* web, const std::filesystem::path& prefsFile);

}  // namespace quibra
