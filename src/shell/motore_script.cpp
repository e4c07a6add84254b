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

}  // namespace quibra
