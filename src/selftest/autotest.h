#pragma once
// Self-test mode's hooks in the shell: the minimise timer and the test script
// run after every finished page load.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <string>

#include "app/modo_selftest.h"

namespace quibra {

// Minimises the window once, `secondi` after now (nothing when absent).
void avviaTimerRiduci(GtkWindow* window, std::optional<double> secondi);
// Runs the mode's script file as an async function body in the page; when it
// fails, writes the error result file and calls esci (the quit path).
void eseguiScriptAutotest(WebKitWebView* web, const ModoSelftest& modo, std::function<void()> esci);

}  // namespace quibra
