// The engine's worker: PDFium runs here, off the page's thread, so the window
// keeps answering while a large document is read, drawn or written.
// Messages: {id, op, args} in; {id, ok, value} or {id, ok: false, error:
// {code, message}} out, and {id, progress: [done, total]} while producing.

import { EngineError } from "./engine-error.js";
import { compileEngine } from "./wasm.js";
import { PieceFlow } from "../base/pacing.js";
import { unpackPages } from "../model/model.js";
import { croppedSize } from "../model/crop.js";
import { imageScale } from "../model/imagexport.js";

// The engine's code (PDFium's loader, the readers and writers) loads while
// its WebAssembly is fetched and compiled: this module asks for it at once
// rather than importing it first, since the compiling is the longest part
// of a start (at launch, a file given to the app waits for it). The copy
// inflates with fflate: WebKit's DecompressionStream keeps every stream's
// zlib state for good (see pdfcopy.js).
const code = Promise.all([
  import("../../vendor/pdfium/pdfium.js"),
  import("./pdfcore.js"),
  import("../../vendor/fflate/fflate.js"),
  import("./pdfcopy.js"),
]);
code.catch(() => {});

let core = null;
// Set by a "cancel" message; the running production stops at its next step.
let cancelled = false;
// The running production that hands its pieces on: {id, flow}.
let handing = null;
const nextTask = () => new Promise((resolve) => setTimeout(resolve, 0));

// `module`: the engine as compiled by the page's first script or by an
// earlier worker, which the page hands to the next one (a fresh worker then
// starts at once); without it, compiled here and handed to the page.
async function start(module) {
  if (!module) {
    module = await compileEngine();
    try {
      postMessage({ module });
    } catch {
      // Not every engine passes compiled code on: the next worker compiles again.
    }
  }
  const [{ init }, { PdfCore }, { Unzlib }, { useUnzlib }] = await code;
  useUnzlib(Unzlib);
  let failed = null;
  const P = await Promise.race([
    init({
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(module, imports).then(
          (instance) => receive(instance, module),
          (e) => failed?.(e),
        );
        return {};
      },
    }),
    new Promise((_, reject) => (failed = reject)),
  ]);
  P.PDFiumExt_Init();
  return new PdfCore(P);
}

const WARM_ROUNDS = 8;
// Set when the page asks for real work: the warm-up gives way at its next step.
let stopWarming = false;

// Opens, draws and writes small documents while the app is idle, so that the
// WebAssembly engine has compiled its parser, renderer and writer before the
// user's first file (drawn cold, a large manual's first screen takes several
// times longer). Step by step, so that a file opened at launch waits for one
// page drawing at most.
async function warmUp(c) {
  try {
    // Written into the web root when it is assembled.
    const response = await fetch(new URL("../../warmup.pdf", import.meta.url));
    if (!response.ok) return;
    const bytes = new Uint8Array(await response.arrayBuffer());
    for (let round = 0; round < WARM_ROUNDS; round++) {
      const { pages } = c.open("warm-up", bytes.slice());
      for (let index = 0; index < pages; index++) {
        await nextTask();
        if (stopWarming) return;
        c.render("warm-up", index, 150);
      }
      c.close("warm-up");
    }
    await nextTask();
    if (stopWarming) return;
    const { makeFixturePdf } = await import("./fixture.js");
    c.open("warm-up", makeFixturePdf(2, "A", { outline: true, links: true }));
    await c.produce([{ src: "warm-up", index: 1 }, { src: "warm-up", index: 0, rotation: 90 }], {
      onStep: () => {
        if (stopWarming) throw new EngineError("cancelled");
      },
    });
  } catch {
    // Only a head start: the real work reports its own errors.
  } finally {
    c.close("warm-up");
  }
}

// Started by the page's first message ("init", with the compiled engine
// when it has one).
let starting = null;
let warming = null;
function begin(module, warm = true) {
  if (!starting) {
    starting = start(module).then((c) => (core = c));
    starting.catch(() => {});
    warming = starting.then(warm ? warmUp : () => {}, () => {});
  }
  return starting;
}

// Memory past this after a step leaves the engine too little to go on (it
// can grow to 2 GiB): a file that inflates past the memory may fail to draw
// without stopping the engine, and leave it so full that the next step, on
// another file, aborts. The step's own file is blamed instead, at once.
const MEMORY_SPENT = 1536 << 20;
const spent = () => core !== null && core.M.HEAPU8.length >= MEMORY_SPENT;

// A password refused may be one the engine's check of the file is wrong
// about: it is tried once more on the file mended.
async function orMended(src, password, first) {
  try {
    return await first();
  } catch (e) {
    if (e?.code !== "password") throw e;
    return core.openMended(src, password);
  }
}

let canEncode = typeof OffscreenCanvas === "function";
async function encodePng({ width, height, data }) {
  if (!canEncode) return null;
  try {
    const canvas = new OffscreenCanvas(width, height);
    canvas.getContext("2d").putImageData(new ImageData(data, width, height), 0, 0);
    return await canvas.convertToBlob({ type: "image/png" });
  } catch {
    canEncode = false;
    return null;
  }
}

const FIRST_SIZES = 64;
const opened = (src, { pages }) => ({ pages, sizes: core.pageSizes(src, 0, Math.min(pages, FIRST_SIZES)) });

const ops = {
  // Answers once the engine is loaded and warmed up (or gave way to work).
  ready: () => warming.then(() => true),
  // The reply carries the first pages' sizes only: reading every page of a
  // large manual would hold back its first screen; the page asks for the
  // rest after its thumbnails (op "sizes").
  open: async ({ src, bytes, blob, password }) =>
    opened(src, await orMended(src, password, () => (blob ? core.openBlob(src, blob, password) : core.open(src, new Uint8Array(bytes), password)))),
  unlock: async ({ src, password }) => opened(src, await orMended(src, password, () => core.unlock(src, password))),
  // Asked once the first screen is drawn: then the source's handle is
  // opened afresh, which gives back what the engine parsed so far.
  // As [w, h] pairs in one typed array, handed over whole: 100,000 small
  // arrays took the page's thread seconds to take in. 0 for a size not read.
  sizes: ({ src, from }) => {
    const sizes = core.pageSizes(src, from, core.pageCount(src));
    core.refresh(src);
    const pairs = new Float32Array(2 * sizes.length);
    sizes.forEach((s, i) => s && pairs.set(s, 2 * i));
    return { value: pairs, transfer: [pairs.buffer] };
  },
  // A drawing goes as a PNG where this worker can encode one: encoding a
  // large page on the page's thread held it for half a second. Otherwise
  // as its pixels, which the page encodes.
  render: async ({ src, index, box, crop }) => {
    const r = core.render(src, index, box, crop ?? null);
    const png = await encodePng(r);
    return png ? { width: r.width, height: r.height, png } : { value: r, transfer: [r.data.buffer] };
  },
  // A page as an image to keep: drawn at `dpi` (less where the image's
  // bounds ask), turned and cropped as shown; a blank page ([w, h] points)
  // white. As render, with `reduced` set when drawn smaller than asked.
  image: async ({ src, index, dpi, rotation, crop, blank }) => {
    const drawn = blank ?? core.pageSize(src, index);
    if (!drawn) throw new EngineError("damaged", `page ${index + 1}`);
    const [w, h] = croppedSize(drawn, crop ?? null);
    const turned = Math.round(rotation / 90) % 2 !== 0;
    const { scale, width, height, reduced } = imageScale(turned ? [h, w] : [w, h], dpi);
    const r = blank
      ? { width, height, data: new Uint8ClampedArray(width * height * 4).fill(255) }
      : core.draw(src, index, scale, { rotation, crop: crop ?? null });
    const png = await encodePng(r);
    return png ? { width: r.width, height: r.height, png, reduced } : { value: { ...r, reduced }, transfer: [r.data.buffer] };
  },
  // The white margins round what page `index` shows, for a crop to them.
  inkMargins: ({ src, index }) => core.inkMargins(src, index),
  // How often `query` is on each of these pages (Int32Array of counts).
  find: ({ src, indices, query }) => {
    const counts = core.findText(src, indices, query);
    return { value: counts, transfer: [counts.buffer] };
  },
  // Gives back what the engine kept of a source's pages it read (a search
  // reads every page).
  refresh: ({ src }) => {
    core.refresh(src);
    return true;
  },
  // With `stream`, each piece goes to the page as soon as it is written
  // ({id, piece}), and {id, restart} says those sent so far are void.
  // The page answers each piece with "taken" once it has passed it on.
  // A source's document information ({title, author, subject, keywords}).
  meta: ({ src }) => core.meta(src),
  // A source's top-level bookmarks: [{title, page}] (page -1: none in it).
  outline: ({ src }) => core.outline(src, 100000, 0).map((n) => ({ title: n.title, page: n.away ? -1 : n.page })),
  produce: async ({ pages, names, title, stream, info }, id) => {
    cancelled = false;
    const flow = new PieceFlow();
    handing = stream ? { id, flow } : null;
    try {
      const pieces = await core.produce(unpackPages(pages), {
        names: new Map(names),
        title,
        info: info ?? null,
        onPiece: stream
          ? (piece) => {
              flow.handed();
              postMessage({ id, piece }, [piece.buffer]);
            }
          : null,
        onRestart: () => postMessage({ id, restart: true }),
        onStep: async (done, total) => {
          postMessage({ id, progress: [done, total] });
          await nextTask();
          await flow.room(() => cancelled);
          if (cancelled) throw new EngineError("cancelled");
        },
      });
      return { value: pieces, transfer: pieces.map((p) => p.buffer) };
    } finally {
      if (handing?.id === id) handing = null;
    }
  },
  close: ({ src }) => core.close(src),
};

onmessage = async (e) => {
  const { id, op, args } = e.data;
  if (op === "cancel") {
    cancelled = true;
    handing?.flow.release();
    return;
  }
  if (op === "init") {
    begin(args?.module ?? null, args?.warm ?? true);
    return;
  }
  if (op === "taken") {
    if (handing?.id === id) handing.flow.taken();
    return;
  }
  if (op !== "ready") stopWarming = true;
  try {
    await begin(null);
    const fn = ops[op];
    if (!fn) throw new EngineError("engine", `unknown operation ${op}`);
    const result = await fn(args, id);
    if (spent()) throw new EngineError("spent", "the PDF engine's memory is used up");
    // The memory's size goes with each answer: the page gives a worker whose
    // memory grew large back once it is idle.
    const memory = core.M.HEAPU8.length;
    if (result && typeof result === "object" && "transfer" in result) {
      postMessage({ id, ok: true, value: result.value, memory }, result.transfer);
    } else postMessage({ id, ok: true, value: result, memory });
  } catch (err) {
    // A trap or an abort inside PDFium (running out of memory, say) leaves
    // its state unusable, and so does memory used up: the page is told the
    // engine is lost.
    const lost = err instanceof WebAssembly.RuntimeError || /\bAborted\b/.test(String(err?.message)) || spent();
    const code = lost ? "lost" : (err?.code ?? "engine");
    postMessage({ id, ok: false, error: { code, message: String(err?.message ?? err) } });
  }
};
