// The page's side of the document engine: a worker running PDFium
// (engine-worker.js), asked through promises, and the thumbnail renderer.

import { packPages, packedBuffers } from "./model.js";

const WORKER_URL = new URL("./engine-worker.js", import.meta.url);

export class EngineError extends Error {
  constructor(code, message) {
    super(message || code);
    this.code = code;
  }
}

class Engine {
  constructor() {
    this.worker = null;
    this.serial = 0;
    this.pending = new Map(); // id -> {resolve, reject, onProgress}
  }

  start() {
    if (this.worker) return this.worker;
    const w = new Worker(WORKER_URL, { type: "module" });
    w.onmessage = (e) => {
      const { id, ok, value, error, progress, piece, restart } = e.data;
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
        passed.catch(() => {}).then(() => w.postMessage({ op: "taken", id }));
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
      this.pending.delete(id);
      if (ok) job.resolve(value);
      else {
        const err = new EngineError(error?.code ?? "engine", error?.message);
        job.reject(err);
        if (err.code === "lost") this.fail(err);
      }
    };
    // A worker that failed to load or died takes its documents with it.
    w.onerror = (e) => {
      e.preventDefault?.();
      this.fail(new EngineError("engine", e.message || "the PDF engine stopped"));
    };
    this.worker = w;
    return w;
  }

  fail(error) {
    this.worker?.terminate();
    this.worker = null;
    for (const job of this.pending.values()) job.reject(error);
    this.pending.clear();
    this.onLost?.(error);
  }

  call(op, args, { transfer = [], onProgress, onPiece, onRestart } = {}) {
    const w = this.start();
    const id = ++this.serial;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, onProgress, onPiece, onRestart });
      w.postMessage({ id, op, args }, transfer);
    });
  }

  // Gives the bytes (a Uint8Array or a Blob) to the engine (the page keeps
  // no copy). Resolves to {pages, sizes} (sizes of the first pages only;
  // see sizes()); rejects with code "password" or "damaged".
  open(src, bytes, password = "") {
    // A File or Blob goes as it is; the engine reads it.
    if (typeof Blob !== "undefined" && bytes instanceof Blob) return this.call("open", { src, blob: bytes, password });
    const buffer = bytes.byteOffset === 0 && bytes.byteLength === bytes.buffer.byteLength ? bytes.buffer : bytes.slice().buffer;
    return this.call("open", { src, bytes: buffer, password }, { transfer: [buffer] });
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

  render(src, index, box) {
    return this.call("render", { src, index, box });
  }

  // pages: [{src, index, rotation}]; names: Map of source id to file name.
  // Resolves to the document as a list of Uint8Array pieces; with onPiece,
  // the pieces come to it as they are written instead (the list is empty),
  // and onRestart() says that those given so far are void. onPiece may
  // return a promise that settles once the piece is passed on: the engine
  // writes only a few pieces ahead of those.
  produce(pages, names, title, onProgress, { onPiece, onRestart } = {}) {
    const packed = packPages(pages);
    const stream = typeof onPiece === "function";
    return this.call("produce", { pages: packed, names: [...names], title, stream }, { transfer: packedBuffers(packed), onProgress, onPiece, onRestart });
  }

  // Stops a running production at its next step; it rejects with "cancelled".
  cancel() {
    this.worker?.postMessage({ op: "cancel" });
  }

  close(src) {
    if (!this.worker) return Promise.resolve();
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
  // "stale" and may be made again.
  url(source, index, wanted = () => true) {
    const key = `${source.id}:${index}`;
    let p = this.cache.get(key);
    if (p) {
      this.cache.delete(key);
      this.cache.set(key, p);
    } else {
      p = new Promise((resolve, reject) =>
        this.queue.push({ source, index, wanted, resolve, reject, batch: this.batch, seq: this.seq++ }),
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
      this.render(job.source, job.index)
        .then(job.resolve, job.reject)
        .finally(() => {
          this.running--;
          this.pump();
        });
    }
  }

  async render(source, index) {
    const ratio = Math.min(2, window.devicePixelRatio || 1);
    return imageUrl(await engine.render(source.id, index, Math.round(this.box * ratio)));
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
