#pragma once
#include <webkit2/webkit2.h>

#include "bridge/desktop.h"

namespace quibra {

// PNG of the web view's visible area.
void istantanea(WebKitWebView* web, Desktop::Istantanea done);

}  // namespace quibra
