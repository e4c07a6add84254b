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

void motoreWasmSenzaOttimizzatore() {
  // A function of the PDF engine's WebAssembly runs interpreted, then
  // compiled quickly, then, once it has counted enough, compiled again by
  // the optimising compiler on helper threads. On two cores that last step
  // holds the first screen back even at ten times the default count: at
  // launch with a file (five documents from five producers, five launches
  // each) the first screen came 13-26% sooner without it (731-836 ms
  // against 839-993), and the processor time to it fell from 1.4-1.7 s to
  // 1.2-1.4 s. What the optimised code gains later is small for this
  // engine: 120 pages exported at 150 dpi took 4.5% longer without it, 30
  // pages drawn at twice the window's size 8% longer. JSC_useOMGJIT=1 in
  // the environment brings it back, at ten times WebKit's default count.
  g_setenv("JSC_useOMGJIT", "0", FALSE);
  g_setenv("JSC_thresholdForOMGOptimizeAfterWarmUp", "500000", FALSE);
}

}  // namespace quibra
