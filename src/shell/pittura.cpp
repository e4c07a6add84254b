#include "shell/pittura.h"

#include <glib.h>

#include <filesystem>
#include <system_error>

namespace quibra {

bool senzaRenderNode(const std::string& driDir) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(driDir, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().filename().string().starts_with("renderD")) return false;
  return true;
}

void pitturaSenzaGpu() {
  // WebKit draws each layer's tiles with Skia on the GPU. Without one that is
  // Mesa's llvmpipe running GPU shaders on the processor: a frame that
  // changed one card of the page grid took 53-60 ms of processor time, and
  // 33-41 ms with the tiles drawn by Skia on the processor (the layers are
  // still composited through GL). WEBKIT_SKIA_ENABLE_CPU_RENDERING=0 in the
  // environment keeps WebKit's way.
  if (senzaRenderNode("/dev/dri")) g_setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", FALSE);
}

}  // namespace quibra
