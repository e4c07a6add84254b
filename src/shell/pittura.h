#pragma once
// How WebKit draws the page where no graphics device renders for it. Set in
// the environment, which the web process inherits: it must come before the
// first web view, while the process has a single thread.

#include <string>

namespace quibra {

// True when `driDir` (normally /dev/dri) offers no render node: the GL that
// WebKit composites with is then Mesa's software rasteriser.
bool senzaRenderNode(const std::string& driDir);

// With no render node, the page's layers are drawn on the processor rather
// than through software GL, unless the environment already says.
void pitturaSenzaGpu();

}  // namespace quibra
