// The page's side of the document engine: a worker running PDFium
// (engine-worker.js), asked through promises, and the thumbnail renderer.

import { packPages, packedBuffers } from "../model/model.js";
import { EngineError } from "./engine-error.js";
import { WORKER_URL, sendInit, takeFirstWorker } from "./preload.js";

export { EngineError };

// The operations that read or draw one file: when the engine stops during
// one, that file is the one to blame.
const READS = new Set(["open", "unlock", "sizes", "render", "meta", "outline", "image", "inkMargins", "find"]);

// A worker whose memory grew past this is given back once the page has
// been idle for a while (see onHeavy).
const HEAVY_BYTES = 768 << 20;
const HEAVY_IDLE_MS = 5000;

class Engine {
  constructor() {
    this.worker = null;
    this.serial = 0;
    this.pending = new Map(); // id -> {resolve, reject, onProgress, op, src}
    // Set while the page opens its files again in a fresh worker: other
    // calls wait for it (see hold()).
    this.gate = null;
    // Set while a fresh worker is wanted once no call is under way: tells
    // whether it still is (see renewWhenIdle).
    this.renewCheck = null;
    this.heavyTimer = 0;
    // Workers started so far (for the test hook).
    this.started = 0;
    // The engine's WebAssembly.Module, compiled by the first worker and handed
    // to the next ones, so that a fresh worker starts without compiling.
    this.compiled = null;
    // The WebAssembly memory's size as the worker last told it (bytes).
    this.memory = 0;
    // What the files open took in a fresh worker (set by the page after a
    // renewal): a worker is heavy only well past it, so that files that
    // need much are not opened again and again.
    this.floor = 0;
  }

  start() {
    if (this.worker) return this.worker;
    // The first worker is the one the page's first script started, and
    // handed the engine it compiled (or that compiled its own, sent back).
    // A later one gets its first message here, with an earlier worker's
    // engine. Until that message has gone, what is sent to the worker
    // waits for it (see send()).
    const first = takeFirstWorker();
    const w = first?.worker ?? new Worker(WORKER_URL, { type: "module" });
    this.started++;
    this.initSent = false;
    let init;
    if (first) {
      first.own.then((module) => (this.compiled ??= module));
      first.failed.then((e) => w === this.worker && this.fail(e.message || "the PDF engine stopped"));
      init = first.init.then((module) => {
        if (module) this.compiled ??= module;
      });
    } else {
      // Only the first worker warms up: the engine's compiled code, which
      // the warm-up readies, lives in the module the later ones are handed
      // (one that compiles its own warms up too).
      const firstOne = this.started === 1;
      init = Promise.resolve(this.compiled).then((module) => sendInit(w, module, firstOne || !module));
    }
    this.initSending = init.then(() => {
      if (w === this.worker) this.initSent = true;
    });
    w.onmessage = (e) => {
      const { id, ok, value, error, progress, piece, restart, memory, module } = e.data;
      if (module) {
        this.compiled = module;
        return;
      }
      if (w !== this.worker) return;
      if (memory) this.memory = memory;
      const job = this.pending.get(id);
      if (!job) return;
      if (piece) {
        // The engine writes only a few pieces ahead of those taken.
        let passed;
        try {
          passed = Promise.resolve(job.onPiece?.(piece));
        } catch (err) {
          passed = Promise.reject(err);
        }
        passed.catch(() => {}).then(() => w === this.worker && this.send({ op: "taken", id }));
        return;
      }
      if (restart) {
        job.onRestart?.();
        return;
      }
      if (progress) {
        job.onProgress?.(progress[0], progress[1]);
        return;
      }
      if (ok) {
        this.pending.delete(id);
        job.resolve(value);
        this.settled();
      } else if (error?.code === "lost") this.fail(error.message, job);
      else {
        this.pending.delete(id);
        job.reject(new EngineError(error?.code ?? "engine", error?.message));
        this.settled();
      }
    };
    // A worker that failed to load or died takes its files with it.
    w.onerror = (e) => {
      e.preventDefault?.();
      if (w === this.worker) this.fail(e.message || "the PDF engine stopped");
    };
    this.worker = w;
    return w;
  }

  // The worker stopped (a trap or an abort inside PDFium, running out of
  // memory, say): every call under way fails with code "lost", naming in
  // `src` the file that was being read or drawn: that of the call that
  // stopped it (`job`; none for a save), or else of the oldest read under
  // way, which the worker was on.
  fail(message, job = null) {
    const culprit = job ? job.src : ([...this.pending.values()].find((j) => READS.has(j.op))?.src ?? null);
    this.drop();
    const error = new EngineError("lost", message);
    error.src = culprit;
    const pending = [...this.pending.values()];
    this.pending.clear();
    for (const j of pending) j.reject(error);
    this.onLost?.(error);
  }

  // Makes the calls that come until `promise` settles wait for it (the
  // files are being opened again in a fresh worker); those made with
  // {held: true} go at once.
  hold(promise) {
    const gate = promise.then(
      () => {},
      () => {},
    );
    this.gate = gate;
    gate.then(() => {
      if (this.gate === gate) this.gate = null;
    });
    return gate;
  }

  call(op, args, { transfer = [], onProgress, onPiece, onRestart, held = false } = {}) {
    if (this.gate && !held) return this.gate.then(() => this.call(op, args, { transfer, onProgress, onPiece, onRestart }));
    clearTimeout(this.heavyTimer);
    const w = this.start();
    const id = ++this.serial;
    const src = READS.has(op) ? args?.src : null;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, onProgress, onPiece, onRestart, op, src });
      this.send({ id, op, args }, transfer, w, (err) => {
        this.pending.delete(id);
        reject(err);
      });
    });
  }

  // Posts to the worker once its first message has gone, in order;
  // `failed(error)` when the message cannot be posted.
  send(message, transfer = [], w = this.worker, failed = () => {}) {
    const post = () => {
      try {
        w.postMessage(message, transfer);
      } catch (e) {
        failed(e);
      }
    };
    if (this.initSent) post();
    else this.initSending = this.initSending.then(post);
  }

  get heavy() {
    return this.memory > Math.max(HEAVY_BYTES, 2 * this.floor);
  }

  get idle() {
    return this.pending.size === 0 && !this.gate;
  }

  // A fresh worker in place of this one as soon as no call is under way:
  // WebAssembly memory only grows, so the one way to give back what the
  // engine took is to drop its worker. Only while it holds no file the page
  // still needs (`stillFree()` tells, when the moment comes). The new worker
  // gets the compiled engine and loads meanwhile, so the next file opens at
  // once. Even when the engine's memory grew little: a worker kept after a
  // large manual was saved held some 70 MiB of the web process more than a
  // fresh one, most of it outside the WebAssembly memory the worker reports.
  renewWhenIdle(stillFree) {
    this.renewCheck = stillFree;
    this.settled();
  }

  // Drops the worker without a word (its files are opened again by the
  // caller, or not needed).
  drop() {
    this.worker?.terminate();
    this.worker = null;
    this.memory = 0;
  }

  // A call ended: a fresh worker if one is wanted; a heavy one noted.
  settled() {
    if (!this.idle) return;
    clearTimeout(this.heavyTimer);
    const check = this.renewCheck;
    if (check) {
      // After the answers just given have been taken.
      setTimeout(() => {
        if (this.renewCheck !== check || !this.idle) return;
        this.renewCheck = null;
        if (!check() || !this.worker) return;
        this.drop();
        this.start();
      }, 0);
      return;
    }
    // Memory that grew large (a huge page drawn, a large save) and the page
    // idle a while: onHeavy() may have the files opened in a fresh worker.
    if (this.heavy && this.onHeavy) {
      this.heavyTimer = setTimeout(() => {
        if (this.idle && this.heavy) this.onHeavy();
      }, HEAVY_IDLE_MS);
    }
  }

  // Gives the bytes (a Uint8Array or a Blob) to the engine (the page keeps
  // no copy). Resolves to {pages, sizes} (sizes of the first pages only;
  // see sizes()); rejects with code "password" or "damaged".
  open(src, bytes, password = "", { held = false } = {}) {
    // A File or Blob goes as it is; the engine reads it.
    if (typeof Blob !== "undefined" && bytes instanceof Blob) return this.call("open", { src, blob: bytes, password }, { held });
    const buffer = bytes.byteOffset === 0 && bytes.byteLength === bytes.buffer.byteLength ? bytes.buffer : bytes.slice().buffer;
    return this.call("open", { src, bytes: buffer, password }, { transfer: [buffer], held });
  }

  // Another password for a source whose open() asked for one; a source left
  // waiting is freed with close().
  unlock(src, password) {
    return this.call("unlock", { src, password });
  }

  // Resolves once the engine is loaded and warmed up (or gave way to work).
  ready() {
    return this.call("ready");
  }

  // Sizes of a source's pages from `from` on (open() gives the first ones),
  // as [w, h] pairs in a Float32Array.
  sizes(src, from) {
    return this.call("sizes", { src, from });
  }

  // `crop`: margins cut off the page as drawn (model/crop.js), or null.
  render(src, index, box, crop = null) {
    return this.call("render", { src, index, box, crop });
  }

  // A page to keep as a PNG image: `page` {src, index, rotation, crop,
  // blank} drawn at `dpi`, as it is shown. Resolves to {bytes, reduced}
  // (drawn smaller than asked, the page being too large for it).
  async imagePng(page, dpi) {
    const { src, index, rotation = 0, crop = null, blank = null } = page;
    const r = await this.call("image", { src: blank ? null : src, index, dpi, rotation, crop, blank });
    return { bytes: await pngBytes(r), reduced: Boolean(r.reduced) };
  }

  // The white margins round what a page shows ([top, right, bottom, left]
  // in points, as drawn), or null for a white page.
  inkMargins(src, index) {
    return this.call("inkMargins", { src, index });
  }

  // How often `query` is on each of these pages of a source: Int32Array.
  findText(src, indices, query) {
    return this.call("find", { src, indices, query });
  }

  // Lets the engine give back what it kept of the pages it read.
  refresh(src) {
    return this.call("refresh", { src }).catch(() => {});
  }

  // A source's document information: {title, author, subject, keywords}.
  meta(src) {
    return this.call("meta", { src });
  }

  // A source's top-level bookmarks: [{title, page}].
  outline(src) {
    return this.call("outline", { src });
  }

  // pages: [{src, index, rotation}]; names: Map of source id to file name.
  // Resolves to the document as a list of Uint8Array pieces; with onPiece,
  // the pieces come to it as they are written instead (the list is empty),
  // and onRestart() says that those given so far are void. onPiece may
  // return a promise that settles once the piece is passed on: the engine
  // writes only a few pieces ahead of those.
  // `info`: the document's properties as the user set them, or null.
  produce(pages, names, title, onProgress, { onPiece, onRestart, info = null } = {}) {
    const packed = packPages(pages);
    const stream = typeof onPiece === "function";
    return this.call("produce", { pages: packed, names: [...names], title, stream, info }, { transfer: packedBuffers(packed), onProgress, onPiece, onRestart });
  }

  // Stops a running production at its next step; it rejects with "cancelled".
  cancel() {
    if (this.worker) this.send({ op: "cancel" });
  }

  close(src) {
    if (!this.worker && !this.gate) return Promise.resolve();
    return this.call("close", { src }).catch(() => {});
  }
}

export const engine = new Engine();

// A drawn page ({width, height, data} from the engine, or {width, height,
// png} when the engine encoded it) as a PNG object URL.
export async function imageUrl({ width, height, data, png }) {
  if (png) return URL.createObjectURL(png);
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  canvas.getContext("2d").putImageData(new ImageData(data, width, height), 0, 0);
  const blob = await new Promise((resolve) => canvas.toBlob(resolve, "image/png"));
  if (!blob) throw new Error("the page could not be drawn");
  return URL.createObjectURL(blob);
}

// A drawn page as PNG bytes (Uint8Array), encoded here when the engine
// could not.
export async function pngBytes({ width, height, data, png }) {
  let blob = png;
  if (!blob) {
    const canvas = document.createElement("canvas");
    canvas.width = width;
    canvas.height = height;
    canvas.getContext("2d").putImageData(new ImageData(data, width, height), 0, 0);
    blob = await new Promise((resolve) => canvas.toBlob(resolve, "image/png"));
    canvas.width = canvas.height = 0;
    if (!blob) throw new Error("the page could not be drawn");
  }
  return new Uint8Array(await blob.arrayBuffer());
}

// Renders pages to image URLs, a few at a time. The pages asked for last
// come first (the ones the user scrolled to); among those asked for
// together, the first page comes first (the top of the screen).
export class ThumbnailRenderer {
  // Several drawings are asked for at once, so that the engine keeps
  // working while this thread lays out a large document's cards.
  constructor(box = 180, parallel = 12, kept = 600) {
    this.box = box;
    this.parallel = parallel;
    // Images kept for pages scrolled past, the least recently asked for
    // given up first: a long scroll would otherwise keep one per page.
    this.kept = kept;
    this.running = 0;
    this.queue = [];
    this.batch = 0;
    this.seq = 0;
    this.batchOpen = false;
    this.cache = new Map(); // "src:index" -> Promise<url>
  }

  // `wanted()` tells, when the page's turn comes, whether it is still worth
  // drawing (its card is still shown); if not, the request fails with
  // "stale" and may be made again. `crop`: the page's crop (margins as
  // drawn), which has a thumbnail of its own.
  url(source, index, wanted = () => true, crop = null) {
    const key = crop ? `${source.id}:${index}:${crop.join(",")}` : `${source.id}:${index}`;
    let p = this.cache.get(key);
    if (p) {
      this.cache.delete(key);
      this.cache.set(key, p);
    } else {
      p = new Promise((resolve, reject) =>
        this.queue.push({ source, index, crop, wanted, resolve, reject, batch: this.batch, seq: this.seq++ }),
      );
      this.cache.set(key, p);
      p.catch(() => this.cache.get(key) === p && this.cache.delete(key));
      this.trim();
      if (!this.batchOpen) {
        this.batchOpen = true;
        queueMicrotask(() => {
          this.batchOpen = false;
          this.batch++;
          this.pump();
        });
      }
    }
    return p;
  }

  next() {
    let best = 0;
    for (let i = 1; i < this.queue.length; i++) {
      const a = this.queue[i];
      const b = this.queue[best];
      if (a.batch > b.batch || (a.batch === b.batch && a.seq < b.seq)) best = i;
    }
    return this.queue.splice(best, 1)[0];
  }

  pump() {
    while (this.running < this.parallel && this.queue.length) {
      const job = this.next();
      if (!job.wanted()) {
        job.reject(new Error("stale"));
        continue;
      }
      this.running++;
      this.render(job.source, job.index, job.crop)
        .then(job.resolve, job.reject)
        .finally(() => {
          this.running--;
          this.pump();
        });
    }
  }

  async render(source, index, crop = null) {
    const ratio = Math.min(2, window.devicePixelRatio || 1);
    return imageUrl(await engine.render(source.id, index, Math.round(this.box * ratio), crop));
  }

  trim() {
    for (const [key, p] of this.cache) {
      if (this.cache.size <= this.kept) break;
      this.cache.delete(key);
      p.then((url) => URL.revokeObjectURL(url), () => {});
    }
  }

  settled() {
    return Promise.allSettled([...this.cache.values()]);
  }

  // Forgets a closed source's images.
  drop(sourceId) {
    this.queue = this.queue.filter((job) => {
      if (job.source.id !== sourceId) return true;
      job.reject(new Error("closed"));
      return false;
    });
    for (const [key, p] of this.cache) {
      if (key.startsWith(`${sourceId}:`)) {
        p.then((url) => URL.revokeObjectURL(url), () => {});
        this.cache.delete(key);
      }
    }
  }
}
