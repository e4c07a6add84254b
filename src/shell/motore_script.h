#pragma once
// How WebKit's script engine runs the page. Set in the environment, which
// the web process inherits: it must come before the first web view, while
// the process has a single thread.

namespace quibra {

// The engine's small-footprint mode, unless the environment already says.
void motoreScriptCompatto();

// The PDF engine's WebAssembly left to WebKit's quick compiler, unless the
// environment already says.
void motoreWasmSenzaOttimizzatore();

}  // namespace quibra
