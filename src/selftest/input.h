#pragma once
// Plays synthetic input into the window: waits for focus, then one event
// every 0.03 s, then done().
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <vector>

#include "bridge/desktop_selftest.h"

namespace quibra {

// The GDK key for a macOS virtual key code that test scripts use; 0 if none.
guint keyvalDaCodice(std::uint16_t code);
// A script's coordinate as whole pixels: far-off or non-finite values are
// held to what a screen could hold, so the conversion is always defined.
int pixelDa(double coordinata);

void riproduciInput(GtkWindow* window, WebKitWebView* web, std::vector<InputEvent> events,
                    std::function<void()> done);

}  // namespace quibra
