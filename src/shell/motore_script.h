#pragma once
// How WebKit's script engine runs the page. Set in the environment, which
// the web process inherits: it must come before the first web view, while
// the process has a single thread.

namespace quibra {

// The engine's small-footprint mode, unless the environment already says.
void motoreScriptCompatto();

// The PDF engine's WebAssembly optimised later than WebKit's default,
// unless the environment already says.
void motoreWasmOttimizzaTardi();

}  // namespace quibra
