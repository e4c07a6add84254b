// The page's first script: the engine's WebAssembly starts downloading and
// compiling at once, before the page's own modules have loaded, since a
// file given at launch waits for it. The engine (engine.js) hands it to its
// worker; null when it could not be compiled here (the worker tries).

import { compileEngine } from "./wasm.js";

export const preloaded = typeof document === "undefined" ? Promise.resolve(null) : compileEngine().catch(() => null);
