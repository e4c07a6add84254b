// The page's first script: the engine's worker starts at once, and its
// WebAssembly starts downloading and compiling, before the page's own
// modules have loaded, since a file given at launch waits for both. It is
// loaded async, so it runs as soon as it is fetched rather than once the
// whole page is parsed: the engine was compiled 60-100 ms sooner. The
// compiled engine goes to the worker straight from here, so that the
// worker starts without waiting for the page's thread to be free again.
// The engine (engine.js) takes that worker on as its first one.

import { compileEngine } from "./wasm.js";

export const WORKER_URL = new URL("./engine-worker.js", import.meta.url);

const browser = typeof document !== "undefined" && typeof Worker === "function";

// The compiled engine; null when it could not be compiled here (the worker
// tries, and hands its own back).
const preloaded = browser ? compileEngine().catch(() => null) : Promise.resolve(null);

// A worker's first message: the compiled engine (null: it compiles its
// own), and whether it warms up. An engine that cannot be passed on here
// goes without: the worker compiles it again.
export function sendInit(worker, module, warm) {
  try {
    worker.postMessage({ op: "init", args: { module, warm } });
  } catch {
    worker.postMessage({ op: "init", args: { warm } });
  }
}

let first = null;
if (browser) {
  const worker = new Worker(WORKER_URL, { type: "module" });
  // The message that hands a worker its engine; what is sent to the worker
  // waits for it (engine.js).
  const init = preloaded.then((module) => {
    sendInit(worker, module, true);
    return module;
  });
  // The page may not be listening yet when the worker fails to load, or
  // when a worker that compiled its own engine sends it back: both are
  // kept for the engine to take.
  const failed = new Promise((resolve) => {
    worker.addEventListener("error", (e) => (e.preventDefault?.(), resolve(e)), { once: true });
  });
  const own = new Promise((resolve) => {
    worker.addEventListener("message", function taken(e) {
      if (!e.data?.module) return;
      worker.removeEventListener("message", taken);
      resolve(e.data.module);
    });
  });
  first = { worker, init, own, failed };
}

// The worker started here, once: {worker, init, own, failed}; null once
// taken, and outside a page.
export function takeFirstWorker() {
  const taken = first;
  first = null;
  return taken;
}
