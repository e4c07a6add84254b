// The engine's WebAssembly fetched and compiled: while it downloads where
// the browser can, from its bytes otherwise. Done by the page's first
// script (preload.js), and by a worker that was given no compiled engine.

import { EngineError } from "./engine-error.js";

export async function compileEngine(url = new URL("../../vendor/pdfium/pdfium.wasm", import.meta.url)) {
  const response = await fetch(url);
  if (!response.ok) throw new EngineError("engine", `${url.pathname}: ${response.status}`);
  if (typeof WebAssembly.compileStreaming === "function") {
    try {
      return await WebAssembly.compileStreaming(response.clone());
    } catch {
      // Served without its type, say: the bytes are compiled below.
    }
  }
  return WebAssembly.compile(await response.arrayBuffer());
}
