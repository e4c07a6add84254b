#pragma once
// What the page may not do in this window: downloads, a browser's context
// menu, fullscreen, script dialogs and printing.
#include <webkit2/webkit2.h>

namespace quibra {

// Connects the refusals to the web view and its context; debug keeps the
// context menu's Inspect Element.
void limitaPagina(WebKitWebView* web, WebKitWebContext* ctx, bool debug);

}  // namespace quibra
