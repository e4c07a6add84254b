#include "shell/motore_script.h"

#include <glib.h>

namespace quibra {

void motoreScriptCompatto() {
  // The page holds whole documents while it merges and saves them, and
  // writes a copy of them. By default the engine lets a heap grow to two to
  // four times what survived its last collection, and the worker that holds
  // the documents counts them in that, so a save's passing data stayed
  // resident: the web process peaked at about 12 times the input when
  // merging three large manuals. In this mode it collects whenever a heap has
  // grown by a quarter, always fully, and hands freed memory back sooner: the
  // same merge peaked at about 8 times, saved about a fifth slower, and drew
  // its first screen as fast. JSC_forceMiniVMMode=0 in the environment turns
  // it off.
  g_setenv("JSC_forceMiniVMMode", "1", FALSE);
}

void motoreWasmOttimizzaTardi() {
  // A function of the PDF engine's WebAssembly runs interpreted, then
  // compiled quickly, then, once it has counted 50,000 by default, compiled
  // again with the optimising compiler on helper threads. At launch with a
  // file every function of the parser and the renderer crosses that count
  // within the first screen: on two cores the optimising took as much
  // processor time as the engine itself and held the first screen back
  // (a 1,321-page manual: about 2.7 s from the file's arrival by default,
  // 1.4 s at ten times the count). Drawing page after page, the functions
  // that matter are optimised all the same a little later: from the
  // hundredth page on, pages drew as fast as with the default.
  g_setenv("JSC_thresholdForOMGOptimizeAfterWarmUp", "500000", FALSE);
}

}  // namespace quibra
