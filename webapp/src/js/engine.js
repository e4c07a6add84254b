// Loads the PDF libraries on first use and renders page thumbnails.

const PDFJS_DIR = new URL("../vendor/pdfjs/", import.meta.url);

let pdfjsModule = null;
let pdflibModule = null;

export function pdfjs() {
  if (!pdfjsModule) {
    pdfjsModule = import("../vendor/pdfjs/pdf.min.mjs").then((m) => {
      m.GlobalWorkerOptions.workerSrc = new URL("pdf.worker.min.mjs", PDFJS_DIR).href;
      return m;
    });
    pdfjsModule.catch(() => (pdfjsModule = null));
  }
  return pdfjsModule;
}

export function pdflib() {
  if (!pdflibModule) {
    pdflibModule = import("../vendor/pdf-lib.esm.min.js");
    pdflibModule.catch(() => (pdflibModule = null));
  }
  return pdflibModule;
}

// Opens bytes for rendering. pdf.js takes ownership of the buffer it is
// given, so it gets a copy.
export async function openForRendering(bytes) {
  const lib = await pdfjs();
  const task = lib.getDocument({
    data: bytes.slice(),
    isEvalSupported: false,
    enableXfa: false,
    cMapUrl: new URL("cmaps/", PDFJS_DIR).href,
    cMapPacked: true,
    standardFontDataUrl: new URL("standard_fonts/", PDFJS_DIR).href,
    wasmUrl: new URL("wasm/", PDFJS_DIR).href,
    iccUrl: new URL("iccs/", PDFJS_DIR).href,
  });
  return task.promise;
}

// Renders pages to image URLs, a few at a time, most recently asked first
// (the pages the user scrolled to).
export class ThumbnailRenderer {
  constructor(box = 180, parallel = 2) {
    this.box = box;
    this.parallel = parallel;
    this.running = 0;
    this.queue = [];
    this.cache = new Map(); // "src:index" -> Promise<url>
  }

  url(source, index) {
    const key = `${source.id}:${index}`;
    let p = this.cache.get(key);
    if (!p) {
      p = new Promise((resolve, reject) => this.queue.push({ source, index, resolve, reject }));
      this.cache.set(key, p);
      p.catch(() => this.cache.delete(key));
      this.pump();
    }
    return p;
  }

  pump() {
    while (this.running < this.parallel && this.queue.length) {
      const job = this.queue.pop();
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
    const doc = await source.renderDoc();
    // pdf.js keeps one page count for every open document (the last one
    // opened); set it to this document's own before asking for a page.
    const lib = await pdfjs();
    if (lib.PagesMapper) lib.PagesMapper.instance.pagesNumber = doc.numPages;
    const page = await doc.getPage(index + 1);
    try {
      const base = page.getViewport({ scale: 1 });
      const ratio = Math.min(2, window.devicePixelRatio || 1);
      const scale = (Math.min(this.box / base.width, this.box / base.height) || 1) * ratio;
      const viewport = page.getViewport({ scale });
      const canvas = document.createElement("canvas");
      canvas.width = Math.max(1, Math.round(viewport.width));
      canvas.height = Math.max(1, Math.round(viewport.height));
      const ctx = canvas.getContext("2d");
      ctx.fillStyle = "#ffffff";
      ctx.fillRect(0, 0, canvas.width, canvas.height);
      // The print intent renders without animation frames, which a hidden
      // window (self-test runs) never gets; it also shows a page as printed.
      await page.render({ canvasContext: ctx, viewport, intent: "print" }).promise;
      const blob = await new Promise((resolve) => canvas.toBlob(resolve, "image/png"));
      if (!blob) throw new Error("thumbnail");
      return URL.createObjectURL(blob);
    } finally {
      page.cleanup();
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
