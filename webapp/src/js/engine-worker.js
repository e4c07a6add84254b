// The engine's worker: PDFium runs here, off the page's thread, so the window
// keeps answering while a large document is read, drawn or written.
// Messages: {id, op, args} in; {id, ok, value} or {id, ok: false, error:
// {code, message}} out, and {id, progress: [done, total]} while producing.

import { init } from "../vendor/pdfium/pdfium.js";
import { PdfCore, EngineError } from "./pdfcore.js";
import { makeFixturePdf } from "./fixture.js";

let core = null;
// Set by a "cancel" message; the running production stops at its next step.
let cancelled = false;
const nextTask = () => new Promise((resolve) => setTimeout(resolve, 0));

async function start() {
  const url = new URL("../vendor/pdfium/pdfium.wasm", import.meta.url);
  const response = await fetch(url);
  if (!response.ok) throw new EngineError("engine", `${url.pathname}: ${response.status}`);
  const P = await init({ wasmBinary: await response.arrayBuffer() });
  P.PDFiumExt_Init();
  const c = new PdfCore(P);
  warmUp(c);
  return c;
}

// Draws and writes a small document once, so that the WebAssembly engine has
// compiled its parser, renderer and writer before the user's first file.
function warmUp(c) {
  try {
    c.open("warm-up", makeFixturePdf(2, "A", { outline: true, links: true }));
    for (const index of [0, 1]) c.render("warm-up", index, 150);
    c.produce([{ src: "warm-up", index: 1 }, { src: "warm-up", index: 0, rotation: 90 }])
      .catch(() => {})
      .finally(() => c.close("warm-up"));
  } catch {
    // Only a head start: the real work reports its own errors.
    c.close("warm-up");
  }
}
const starting = start().then((c) => (core = c));
starting.catch(() => {});

const ops = {
  open: ({ src, bytes, password }) => core.open(src, new Uint8Array(bytes), password),
  unlock: ({ src, password }) => core.unlock(src, password),
  render: ({ src, index, box }) => {
    const r = core.render(src, index, box);
    return { value: r, transfer: [r.data.buffer] };
  },
  produce: async ({ pages, names, title }, id) => {
    cancelled = false;
    const pieces = await core.produce(pages, {
      names: new Map(names),
      title,
      onStep: async (done, total) => {
        postMessage({ id, progress: [done, total] });
        await nextTask();
        if (cancelled) throw new EngineError("cancelled");
      },
    });
    return { value: pieces, transfer: pieces.map((p) => p.buffer) };
  },
  close: ({ src }) => core.close(src),
};

onmessage = async (e) => {
  const { id, op, args } = e.data;
  if (op === "cancel") {
    cancelled = true;
    return;
  }
  try {
    await starting;
    const fn = ops[op];
    if (!fn) throw new EngineError("engine", `unknown operation ${op}`);
    const result = await fn(args, id);
    if (result && typeof result === "object" && "transfer" in result) {
      postMessage({ id, ok: true, value: result.value }, result.transfer);
    } else postMessage({ id, ok: true, value: result });
  } catch (err) {
    // A trap or an abort inside PDFium (running out of memory, say) leaves
    // its state unusable: the page is told the engine is lost.
    const lost = err instanceof WebAssembly.RuntimeError || /\bAborted\b/.test(String(err?.message));
    const code = lost ? "lost" : (err?.code ?? "engine");
    postMessage({ id, ok: false, error: { code, message: String(err?.message ?? err) } });
  }
};
