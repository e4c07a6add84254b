#pragma once
// Self-test mode's hooks in the shell: the minimise timer and the test script
// run after every finished page load.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <optional>
#include <string>

namespace quibra {

// QUIBRA_SELFTEST_RIDUCI as seconds: the whole text must be a number,
// written as in the C locale whatever the process's locale.
std::optional<double> secondiRiduci(const std::string& testo);
void avviaTimerRiduci(GtkWindow* window);
// Runs the QUIBRA_SELFTEST_JS file as an async function body in the page;
// when it fails, writes the error result file and calls esci (the quit path).
void eseguiScriptAutotest(WebKitWebView* web, void (*esci)());

}  // namespace quibra
