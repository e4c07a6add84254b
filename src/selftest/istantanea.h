#pragma once
#include <webkit2/webkit2.h>

#include "bridge/desktop_selftest.h"

namespace quibra {

// PNG of the web view's visible area.
void istantanea(WebKitWebView* web, DesktopSelftest::Istantanea done);

}  // namespace quibra
