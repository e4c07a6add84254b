// The document engine: PDFium (WebAssembly) opens, draws and writes PDFs.
// Runs in the engine worker (engine-worker.js); Node tests drive it directly.
// Sources stay in the WebAssembly heap once, as the bytes PDFium reads from;
// nothing here touches the DOM.

import { WrittenPdf, makeUpdate, makeCompactUpdate } from "./pdfpatch.js";
import { buildOutline, buildNames } from "../model/outline.js";
import { copyPages, copiedPageNum, plainPageCount, namedDests, remoteBookmarks, sourceMetadata } from "./pdfcopy.js";
import { INFO_FIELDS, cleanText, pdfDate, updateXmp } from "./pdfmeta.js";
import { concatBytes } from "../base/base64.js";
import { mendPermissions } from "./pdfperms.js";
import { EngineError } from "./engine-error.js";
import { croppedSize, cropRect, cropBoxFor, turnMargins, inkMargins } from "../model/crop.js";

// FPDF_GetLastError codes.
const ERR_PASSWORD = 4;
const ERR_SECURITY = 5;
// Fewer bytes than this a page: no file holds so many pages, not even one
// whose page objects are packed in compressed object streams (about 9 bytes
// a page for a 100,000-page copy of one page).
const MIN_PAGE_BYTES = 4;

const RENDER_ANNOT = 0x01;
const RENDER_REVERSE_BYTE_ORDER = 0x10; // RGBA instead of BGRA
const ANNOT_LINK = 2;
const ACTION_GOTO = 1;
const ACTION_REMOTE = 2;
const ACTION_URI = 3;
const VIEWS = [null, "XYZ", "Fit", "FitH", "FitV", "FitR", "FitB", "FitBH", "FitBV"];

// The most pixels one drawing may have (an exported image is bounded
// before; this stops a drawing asked for wrongly from taking the memory).
const MAX_DRAWN_PIXELS = 48_000_000;
// The drawing white margins are found on: its longest side in pixels, and
// how far from white a colour may be and still count as white.
const INK_BOX = 1200;
const INK_TOLERANCE = 16;
// Matches counted on one page at most.
const MAX_PAGE_HITS = 9999;

// A crop that leaves something of a page of `size` (margins given before
// its size was known may not): the page is drawn whole otherwise, as it is
// saved.
function keptCrop(size, crop) {
  if (!crop) return null;
  const [w, h] = croppedSize(size, crop);
  return w >= 1 && h >= 1 ? crop : null;
}

// Bytes read at a time from a File being opened.
const BLOB_SLICE = 4 * 1024 * 1024;

// Bytes handed out per piece of a written document.
export const PIECE = 4 * 1024 * 1024;
// ... and per piece handed on while it is written: as much as the page
// sends to the host at a time, so that little waits between the two.
export const HANDED_PIECE = 1024 * 1024;

export { EngineError };

export class PdfCore {
  // P: the module of @embedpdf/pdfium's init(), with PDFiumExt_Init done.
  constructor(P) {
    this.P = P;
    this.M = P.pdfium;
    this.rawMalloc = this.M.wasmExports.malloc;
    // PDFium's functions called straight, for those that take and give only
    // numbers: the generated wrappers allocate on every call, and reading a
    // large manual's bookmarks, names and links makes tens of thousands.
    this.E = this.M.wasmExports;
    this.sources = new Map(); // id -> {ptr, size, doc, password}
    this.locked = new Map(); // id -> {ptr, size}: waiting for the right password
    this.sink = null;
    // Whether produce() copies pages by their bytes first (tests turn it off
    // to check the engine's way).
    this.copyFirst = true;
    // Whether a document that is one source unchanged is written as the
    // source's own bytes (tests turn it off to check the copy).
    this.keepOriginal = true;
    this.lastWrite = null;
    // One write callback for every save; it feeds the current sink.
    this.writeFn = this.M.addFunction((_self, data, size) => {
      this.sink.push(this.M.HEAPU8.subarray(data, data + size));
      return 1;
    }, "iiii");
    this.fileWrite = this.malloc(8);
    this.M.setValue(this.fileWrite, 1, "i32"); // version
    this.M.setValue(this.fileWrite + 4, this.writeFn, "i32");
  }

  malloc(n) {
    const p = this.rawMalloc(n);
    if (!p) throw new EngineError("memory", "out of memory");
    return p;
  }

  free(p) {
    if (p) this.M.wasmExports.free(p);
  }

  // Opens `bytes` as source `id`. Throws EngineError "password" when the
  // document needs a password (the bytes wait for unlock() or discard()),
  // "damaged" when PDFium cannot read it even after rebuilding its
  // cross-reference table. Returns {pages}.
  open(id, bytes, password = "") {
    const ptr = this.malloc(Math.max(1, bytes.length));
    this.M.HEAPU8.set(bytes, ptr);
    return this.load(id, ptr, bytes.length, password);
  }

  // open() for a File or Blob, read slice by slice straight into the
  // engine's memory: no whole copy of it is left for the garbage collector.
  async openBlob(id, blob, password = "", slice = BLOB_SLICE) {
    const size = blob.size;
    const ptr = this.malloc(Math.max(1, size));
    try {
      for (let at = 0; at < size; at += slice) {
        const part = new Uint8Array(await blob.slice(at, Math.min(size, at + slice)).arrayBuffer());
        if (part.length !== Math.min(slice, size - at)) throw new EngineError("read", "the file changed while it was read");
        this.M.HEAPU8.set(part, ptr + at);
      }
    } catch (e) {
      this.free(ptr);
      throw e;
    }
    return this.load(id, ptr, size, password);
  }

  // Tries another password on a source that asked for one.
  unlock(id, password) {
    const held = this.locked.get(id);
    if (!held) throw new EngineError("closed", `source ${id} is not waiting for a password`);
    this.locked.delete(id);
    return this.load(id, held.ptr, held.size, password);
  }

  // For a source that asked for a password: an AES-256 file whose
  // permissions check does not match (pdfperms.js) is mended and opened
  // with `password` when that is right; else EngineError "password", the
  // source still waiting for one.
  async openMended(id, password = "") {
    const held = this.locked.get(id);
    if (!held) throw new EngineError("password");
    const mended = await mendPermissions(this.M.HEAPU8.slice(held.ptr, held.ptr + held.size), password);
    if (!mended || this.locked.get(id) !== held) throw new EngineError("password");
    const ptr = this.malloc(Math.max(1, mended.length));
    this.M.HEAPU8.set(mended, ptr);
    this.free(held.ptr);
    this.locked.set(id, { ptr, size: mended.length });
    return this.unlock(id, password);
  }

  load(id, ptr, size, password) {
    const doc = this.P.FPDF_LoadMemDocument64(ptr, size, password);
    if (!doc) {
      const err = this.P.FPDF_GetLastError();
      if (err === ERR_PASSWORD) {
        this.locked.set(id, { ptr, size });
        throw new EngineError("password");
      }
      this.free(ptr);
      throw new EngineError(err === ERR_SECURITY ? "unsupported" : "damaged");
    }
    let pages = this.P.FPDF_GetPageCount(doc);
    // A page tree's count is only a number it states: a file far too small
    // for it has its pages counted where the tree actually reaches them.
    if (pages > 0 && pages * MIN_PAGE_BYTES > size) pages = this.reachablePages(doc, pages);
    if (pages <= 0) {
      this.P.FPDF_CloseDocument(doc);
      this.free(ptr);
      throw new EngineError("damaged");
    }
    this.sources.set(id, { ptr, size, doc, password, pages });
    return { pages };
  }

  pageCount(id) {
    return this.source(id).pages;
  }

  // How many of the `claimed` pages the page tree reaches. The engine finds
  // a page by walking the tree in order, so the pages reached come first;
  // one past them costs a walk of the whole tree, one before them nothing.
  reachablePages(doc, claimed) {
    const box = this.malloc(8);
    try {
      const has = (i) => Boolean(this.P.FPDF_GetPageSizeByIndexF(doc, i, box));
      if (has(claimed - 1)) return claimed;
      if (!has(0)) return 0;
      let lo = 0; // reached
      let hi = claimed - 1; // not reached
      while (hi - lo > 1) {
        const mid = lo + Math.floor((hi - lo) / 2);
        if (has(mid)) lo = mid;
        else hi = mid;
      }
      return lo + 1;
    } finally {
      this.free(box);
    }
  }

  // Opens a source's handle afresh. The engine keeps what it parses (page
  // dictionaries, fonts, images) for as long as a handle is open: after a
  // large manual's first screen and the reading of all its page sizes that
  // was about 12 MB for good. Given back, that memory serves the thumbnails
  // and saves that follow. Nothing outside holds the handle between calls.
  refresh(id) {
    const s = this.source(id);
    const fresh = this.P.FPDF_LoadMemDocument64(s.ptr, s.size, s.password);
    if (!fresh) return;
    this.P.FPDF_CloseDocument(s.doc);
    s.doc = fresh;
  }

  // Sizes of pages [from, to) of a source, as pageSize() gives them.
  pageSizes(id, from, to) {
    const sizes = [];
    for (let i = from; i < to; i++) sizes.push(this.pageSize(id, i));
    return sizes;
  }

  close(id) {
    const held = this.locked.get(id);
    if (held) {
      this.locked.delete(id);
      this.free(held.ptr);
    }
    const s = this.sources.get(id);
    if (!s) return;
    this.sources.delete(id);
    this.P.FPDF_CloseDocument(s.doc);
    this.free(s.ptr);
  }

  source(id) {
    const s = this.sources.get(id);
    if (!s) throw new EngineError("closed", `source ${id} is not open`);
    return s;
  }

  // Page size in points as shown (the page's own /Rotate applied).
  pageSize(id, index) {
    const s = this.source(id);
    const box = this.malloc(8);
    try {
      if (!this.P.FPDF_GetPageSizeByIndexF(s.doc, index, box)) return null;
      return [this.M.HEAPF32[box >> 2], this.M.HEAPF32[(box >> 2) + 1]];
    } finally {
      this.free(box);
    }
  }

  // Draws page `index` to fit a box of `box` pixels, white background;
  // `crop`: margins cut off the page as drawn ([top, right, bottom, left]
  // in points; see model/crop.js). Returns {width, height, data} with RGBA
  // pixels.
  render(id, index, box, crop = null) {
    const size = this.pageSize(id, index);
    if (!size) throw new EngineError("damaged", `page ${index + 1}`);
    crop = keptCrop(size, crop);
    const [w, h] = croppedSize(size, crop);
    const scale = Math.min(box / w, box / h) || 1;
    return this.draw(id, index, scale, { crop });
  }

  // Draws page `index` at `scale` pixels a point, turned `rotation`
  // degrees clockwise (added to its own /Rotate), `crop` cut off the page
  // as drawn unturned. Returns {width, height, data} with RGBA pixels.
  draw(id, index, scale, { rotation = 0, crop = null } = {}) {
    const s = this.source(id);
    const size = this.pageSize(id, index);
    if (!size) throw new EngineError("damaged", `page ${index + 1}`);
    const quarter = ((Math.round(rotation / 90) % 4) + 4) % 4;
    const shown = quarter % 2 ? [size[1], size[0]] : size;
    crop = keptCrop(size, crop);
    // The whole page is laid out at this size; only the part kept is drawn.
    const rect = cropRect(shown, crop ? turnMargins(crop, rotation) : null, scale);
    const { width, height } = rect;
    if (width * height > MAX_DRAWN_PIXELS) throw new EngineError("memory", `page ${index + 1} is too large to draw`);
    const page = this.P.FPDF_LoadPage(s.doc, index);
    if (!page) throw new EngineError("damaged", `page ${index + 1}`);
    const bitmap = this.P.FPDFBitmap_Create(width, height, 1);
    try {
      if (!bitmap) throw new EngineError("memory", "out of memory");
      this.P.FPDFBitmap_FillRect(bitmap, 0, 0, width, height, 0xffffffff);
      const fullW = Math.max(1, Math.round(shown[0] * scale));
      const fullH = Math.max(1, Math.round(shown[1] * scale));
      this.P.FPDF_RenderPageBitmap(bitmap, page, -rect.x, -rect.y, fullW, fullH, quarter, RENDER_ANNOT | RENDER_REVERSE_BYTE_ORDER);
      const stride = this.P.FPDFBitmap_GetStride(bitmap);
      const buf = this.P.FPDFBitmap_GetBuffer(bitmap);
      const data = new Uint8ClampedArray(width * height * 4);
      for (let y = 0; y < height; y++) {
        data.set(this.M.HEAPU8.subarray(buf + y * stride, buf + y * stride + width * 4), y * width * 4);
      }
      return { width, height, data };
    } finally {
      if (bitmap) this.P.FPDFBitmap_Destroy(bitmap);
      this.P.FPDF_ClosePage(page);
    }
  }

  // The white margins round what is drawn on page `index` (as drawn,
  // unturned, uncropped): [top, right, bottom, left] in points, or null
  // when the page is white all over.
  inkMargins(id, index) {
    const size = this.pageSize(id, index);
    if (!size) throw new EngineError("damaged", `page ${index + 1}`);
    const r = this.draw(id, index, INK_BOX / Math.max(size[0], size[1], 1));
    return inkMargins(r.data, r.width, r.height, size, INK_TOLERANCE);
  }

  // How often `query` is on each of these pages of a source, its case
  // ignored: an Int32Array of counts (at most MAX_PAGE_HITS a page), 0 for
  // a page that cannot be read.
  findText(id, indices, query) {
    const { doc } = this.source(id);
    const counts = new Int32Array(indices.length);
    if (!query) return counts;
    const bytes = (query.length + 1) * 2;
    const buf = this.malloc(bytes);
    try {
      this.M.stringToUTF16(query, buf, bytes);
      indices.forEach((index, k) => {
        const page = this.E.FPDF_LoadPage(doc, index);
        if (!page) return;
        const text = this.E.FPDFText_LoadPage(page);
        try {
          if (!text) return;
          const find = this.E.FPDFText_FindStart(text, buf, 0, 0);
          if (!find) return;
          let n = 0;
          while (n < MAX_PAGE_HITS && this.E.FPDFText_FindNext(find)) n++;
          this.E.FPDFText_FindClose(find);
          counts[k] = n;
        } finally {
          if (text) this.E.FPDFText_ClosePage(text);
          this.E.FPDF_ClosePage(page);
        }
      });
    } finally {
      this.free(buf);
    }
    return counts;
  }

  // The box page `index` is drawn from, in its own space ([x0, y0, x1, y1]:
  // its crop box within its media box), and its own /Rotate in degrees.
  pageBox(doc, index) {
    const page = this.P.FPDF_LoadPage(doc, index);
    if (!page) throw new EngineError("damaged", `page ${index + 1}`);
    const rect = this.malloc(16);
    try {
      if (!this.P.FPDF_GetPageBoundingBox(page, rect)) throw new EngineError("damaged", `page ${index + 1}`);
      const f = this.M.HEAPF32;
      const [left, top, right, bottom] = [0, 1, 2, 3].map((k) => f[(rect >> 2) + k]);
      return { box: [left, bottom, right, top], rotation: this.P.FPDFPage_GetRotation(page) * 90 };
    } finally {
      this.free(rect);
      this.P.FPDF_ClosePage(page);
    }
  }

  // Sets `cropBox` ([x0, y0, x1, y1] in the page's own space) on each page
  // of `pages` that has a crop: the box that cuts its margins.
  async placeCrops(pages, onStep) {
    let since = 0;
    for (const p of pages) {
      if (!p.crop) continue;
      let cropBox;
      if (!p.src) {
        const [w, h] = p.blank ?? [595.28, 841.89];
        cropBox = cropBoxFor([0, 0, w, h], 0, p.crop);
      } else {
        const { box, rotation } = this.pageBox(this.source(p.src).doc, p.index);
        cropBox = cropBoxFor(box, rotation, p.crop);
      }
      // Margins given before the page's size was known may leave nothing
      // of it: such a page keeps its own box rather than an empty one.
      if (cropBox[2] - cropBox[0] >= 1 && cropBox[3] - cropBox[1] >= 1) p.cropBox = cropBox;
      // Each page read costs its content parsed: a step now and then lets
      // the save be cancelled.
      if (++since >= 50) {
        since = 0;
        await onStep();
      }
    }
  }

  // ---- Reading structure ----

  utf16(call) {
    const need = call(0, 0);
    if (need <= 2) return "";
    const buf = this.malloc(need);
    try {
      call(buf, need);
      return this.M.UTF16ToString(buf);
    } finally {
      this.free(buf);
    }
  }

  // {page, view} of a destination of document `doc`.
  dest(doc, dest) {
    const page = this.E.FPDFDest_GetDestPageIndex(doc, dest);
    const mem = this.malloc(4 * 4 + 4 * 4);
    try {
      const kind = VIEWS[this.E.FPDFDest_GetView(dest, mem, mem + 4)] ?? null;
      const count = Math.min(4, this.M.HEAP32[mem >> 2]);
      let params = [];
      for (let i = 0; i < count; i++) params.push(this.M.HEAPF32[(mem + 4 + 4 * i) >> 2]);
      if (kind === "XYZ") {
        // Absent coordinates are null (keep the viewer's), not zero.
        const f = mem + 20;
        if (this.E.FPDFDest_GetLocationInPage(dest, f, f + 4, f + 8, mem + 4, mem + 8, mem + 12)) {
          const has = [0, 1, 2].map((k) => this.M.HEAP32[(f >> 2) + k]);
          params = [0, 1, 2].map((k) => (has[k] ? this.M.HEAPF32[(mem + 4 + 4 * k) >> 2] : null));
        } else params = [null, null, null];
      }
      return { page, view: kind ? { kind, params } : null };
    } finally {
      this.free(mem);
    }
  }

  // Target of a bookmark or link: its /Dest, or the destination of a GoTo action.
  target(doc, dest, action) {
    if (!dest && action && this.E.FPDFAction_GetType(action) === ACTION_GOTO) dest = this.E.FPDFAction_GetDest(doc, action);
    return dest ? this.dest(doc, dest) : { page: -1, view: null };
  }

  // Where a GoToR action goes: {file, page, view} (page 0-based in that
  // file), or null without a file.
  remote(doc, action) {
    const file = this.bytesText((buf, len) => this.E.FPDFAction_GetFilePath(action, buf, len));
    if (!file) return null;
    const dest = this.E.FPDFAction_GetDest(doc, action);
    const t = dest ? this.dest(doc, dest) : { page: 0, view: null };
    return { file, page: Math.max(0, t.page), view: t.view };
  }

  // Where a URI action goes: {uri}, or null.
  uri(doc, action) {
    const uri = this.bytesText((buf, len) => this.E.FPDFAction_GetURIPath(doc, action, buf, len));
    return uri ? { uri } : null;
  }

  // A byte string the engine hands over NUL-terminated, one character a byte.
  bytesText(call) {
    const need = call(0, 0);
    if (need <= 1) return "";
    const buf = this.malloc(need);
    try {
      call(buf, need);
      let out = "";
      for (let i = 0; i < need - 1; i++) out += String.fromCharCode(this.M.HEAPU8[buf + i]);
      return out;
    } finally {
      this.free(buf);
    }
  }

  // The outline of a source as nodes {title, page, view, open, children},
  // and `away` ({file, page, view} or {uri}) for one that leaves the
  // document; entries deeper than `deepest` (0: the top level) are left out.
  outline(id, limit = 100000, deepest = 64) {
    const { doc } = this.source(id);
    const seen = new Set();
    const walk = (parent, depth) => {
      const out = [];
      if (depth > deepest) return out;
      for (let bm = this.E.FPDFBookmark_GetFirstChild(doc, parent); bm; bm = this.E.FPDFBookmark_GetNextSibling(doc, bm)) {
        // A damaged outline may loop; each entry is read once.
        if (seen.has(bm) || seen.size >= limit) break;
        seen.add(bm);
        const title = this.utf16((buf, len) => this.E.FPDFBookmark_GetTitle(bm, buf, len));
        const action = this.E.FPDFBookmark_GetAction(bm);
        const kind = action ? this.E.FPDFAction_GetType(action) : 0;
        // The engine gives an action's destination as the bookmark's own,
        // another file's page included: those are read as what they are.
        const away = kind === ACTION_REMOTE ? this.remote(doc, action) : kind === ACTION_URI ? this.uri(doc, action) : null;
        const t = away ? { page: -1, view: null } : this.target(doc, this.E.FPDFBookmark_GetDest(doc, bm), action);
        const node = { title, page: t.page, view: t.view, open: this.E.FPDFBookmark_GetCount(bm) >= 0, children: walk(bm, depth + 1) };
        if (away) node.away = away;
        out.push(node);
      }
      return out;
    };
    return walk(0, 0);
  }

  // Where a named destination of a source goes: {page, view}, or null.
  // `name` holds the name's bytes, one per character, as the document has
  // them: the engine decodes them as the document's text. The engine takes
  // a name up to its first NUL byte, so a name with one (UTF-16 text) would
  // find another name's place: it finds none.
  namedDest(id, name) {
    const { doc } = this.source(id);
    if (name.includes("\0")) return null;
    const buf = this.malloc(name.length + 1);
    let dest;
    try {
      const heap = this.M.HEAPU8;
      for (let i = 0; i < name.length; i++) heap[buf + i] = name.charCodeAt(i);
      heap[buf + name.length] = 0;
      dest = this.E.FPDF_GetNamedDestByName(doc, buf);
    } finally {
      this.free(buf);
    }
    if (!dest) return null;
    const t = this.dest(doc, dest);
    return t.page >= 0 ? t : null;
  }

  // Targets of the link annotations of a source page, by their place in the
  // page's /Annots: Map index -> {page, view}.
  linkTargets(id, index) {
    const { doc } = this.source(id);
    const page = this.E.FPDF_LoadPage(doc, index);
    const out = new Map();
    if (!page) return out;
    try {
      const n = this.E.FPDFPage_GetAnnotCount(page);
      for (let k = 0; k < n; k++) {
        const annot = this.E.FPDFPage_GetAnnot(page, k);
        if (!annot) continue;
        try {
          if (this.E.FPDFAnnot_GetSubtype(annot) !== ANNOT_LINK) continue;
          const link = this.E.FPDFAnnot_GetLink(annot);
          if (!link) continue;
          const t = this.target(doc, this.E.FPDFLink_GetDest(doc, link), this.E.FPDFLink_GetAction(link));
          if (t.page >= 0) out.set(k, t);
        } finally {
          this.E.FPDFPage_CloseAnnot(annot);
        }
      }
    } finally {
      this.E.FPDF_ClosePage(page);
    }
    return out;
  }

  // ---- Writing ----

  // Writes a document of `pages` ([{src, index, rotation}], rotation added to
  // the page's own, in degrees; {src: null, blank: [w, h]} for a blank page) and returns it as pieces of PIECE bytes.
  // `names` maps source ids to file names (the merge's bookmark titles);
  // `onStep(done, total)` reports progress between steps; it may return a
  // promise (the worker lets messages in there) and may throw to stop.
  //
  // The pages are copied byte for byte (pdfcopy.js), which keeps the
  // engine's heap as it is; a source that copy does not understand
  // (encrypted, repaired, unusual) sends the whole job through the engine's
  // own import instead. `lastWrite` tells which way the last one went.
  //
  // onPiece(piece): takes the pieces as they are written, so that a large
  // document is handed on while it is made instead of held whole; none are
  // returned then. onRestart(): the pieces handed so far are void, and the
  // document comes again from its start (the copy gave way to the engine).
  async produce(pages, options = {}) {
    const { names: fileNames = new Map(), title = "", onStep = () => {}, onPiece = null, onRestart = () => {} } = options;
    // The document's properties as the user set them, or null.
    const info = options.info ?? null;
    const now = options.now ?? new Date();
    const total = pages.length * 2 + 4;
    let pieces = null;
    let layout = null;
    let handed = false;
    const sink = onPiece
      ? (piece) => {
          handed = true;
          onPiece(piece);
        }
      : null;
    // A cropped page's box, read from the page as the engine reads it.
    await this.placeCrops(pages, () => onStep(0, total));
    const engineWay = async (why) => {
      this.lastWrite = { how: "engine", why };
      if (handed) onRestart();
      handed = false;
      const all = await this.importPages(pages, title, onStep, total, info, now);
      await onStep(pages.length + 3, total);
      const metadata = info ? updateXmp(await this.sourceXmp(pages, plain), info, now) : null;
      const update = await this.addStructure(all, pages, fileNames, null, plain, metadata);
      if (update) all.push(update);
      return all;
    };
    // Encrypted sources are read by the copy as the engine writes them
    // without their password: all of each, so nothing of the document is
    // lost on the way.
    const plain = new Map();
    if (this.copyFirst) {
      for (const src of new Set(pages.map((p) => p.src).filter(Boolean))) {
        if (this.P.FPDF_GetSecurityHandlerRevision(this.source(src).doc) === -1) continue;
        try {
          plain.set(src, this.rewritten(src));
        } catch {
          // The copy refuses the source and the engine imports its pages.
        }
      }
    }
    // Properties the user set are written: the source's own bytes hold its own.
    if (this.copyFirst && this.keepOriginal && !info) {
      const src = await this.unchangedSource(pages, plain);
      if (src) {
        this.lastWrite = { how: plain.has(src) ? "rewritten" : "original" };
        return this.handOriginal(() => plain.get(src) ?? this.bytesOf(src), total, onStep, sink);
      }
    }
    if (this.copyFirst) {
      for (let attempt = 0; ; attempt++) {
        let stopped = false;
        try {
          // What the structure step reads of the written document: it is not
          // parsed back (its objects are in object streams).
          layout = {};
          pieces = await this.copy(
            pages,
            title,
            async (done, of) => {
              try {
                await onStep(Math.floor((done * (pages.length + 2)) / Math.max(1, of)), total);
              } catch (e) {
                stopped = true;
                throw e;
              }
            },
            sink,
            layout,
            plain,
            info,
            now,
          );
          this.lastWrite = { how: "copy", rewritten: [...plain.keys()] };
          break;
        } catch (e) {
          if (stopped) throw e;
          // A source the copy cannot read (a table of objects the engine
          // had to rebuild, say) is read as the engine writes it, once.
          if (attempt === 0 && (await this.rewriteUnread(pages, plain))) {
            if (handed) onRestart();
            handed = false;
            continue;
          }
          // Not only CopyUnsupported: the engine's way is the one that has
          // always worked, so a fault of the copy costs speed, not the save.
          pieces = await engineWay(String(e?.message ?? e));
          break;
        }
      }
    } else pieces = await engineWay("copy turned off");
    if (this.lastWrite.how === "copy") {
      await onStep(pages.length + 3, total);
      try {
        const update = await this.addStructure(pieces, pages, fileNames, layout, plain);
        if (update) {
          if (sink) sink(update);
          else pieces.push(update);
        }
      } catch (e) {
        // Something copied as it was that the structure's reader trips on:
        // the engine writes the job again, as it would have without the copy.
        pieces = await engineWay(`structure: ${e?.message ?? e}`);
      }
    }
    if (sink && this.lastWrite.how === "engine") {
      for (const piece of pieces) sink(piece);
      pieces = [];
    }
    await onStep(total, total);
    return pieces;
  }

  // Adds to `plain` the sources of `pages` that the copy cannot read, as
  // the engine writes them; false when there is none.
  async rewriteUnread(pages, plain) {
    let added = false;
    for (const src of new Set(pages.map((p) => p.src).filter(Boolean))) {
      if (plain.has(src)) continue;
      try {
        await plainPageCount(() => this.bytesOf(src));
        continue;
      } catch {
        // Read as the engine writes it.
      }
      try {
        plain.set(src, this.rewritten(src));
        added = true;
      } catch {
        // The engine imports its pages.
      }
    }
    return added;
  }

  // The source whose every page `pages` holds, in order and unturned, when
  // its own bytes can be written as they are: not encrypted (what is saved
  // carries no password) and read cleanly by the copy (a file the engine
  // had to repair is written again). Else null.
  async unchangedSource(pages, plain) {
    const src = pages[0]?.src;
    if (!src) return null;
    const s = this.source(src);
    if (pages.length !== this.P.FPDF_GetPageCount(s.doc)) return null;
    for (let i = 0; i < pages.length; i++) {
      const p = pages[i];
      if (p.src !== src || p.index !== i || Math.round((p.rotation || 0) / 90) % 4 !== 0 || p.crop) return null;
    }
    if (this.P.FPDF_GetSecurityHandlerRevision(s.doc) !== -1 && !plain.has(src)) return null;
    try {
      if ((await plainPageCount(() => plain.get(src) ?? this.bytesOf(src))) !== pages.length) return null;
    } catch {
      return null;
    }
    return src;
  }

  bytesOf(src) {
    const s = this.source(src);
    return this.M.HEAPU8.subarray(s.ptr, s.ptr + s.size);
  }

  // A source as the engine writes it: without its password, and with the
  // table of objects it rebuilt where it had to.
  rewritten(src) {
    const s = this.source(src);
    // A handle of its own: the source's stays as it is.
    const doc = this.P.FPDF_LoadMemDocument64(s.ptr, s.size, s.password);
    if (!doc) throw new EngineError("damaged");
    try {
      const encrypted = this.P.FPDF_GetSecurityHandlerRevision(doc) !== -1;
      if (encrypted && !this.P.EPDF_RemoveEncryption(doc)) throw new EngineError("engine", "the password could not be removed");
      return concatBytes(this.save(doc));
    } finally {
      this.P.FPDF_CloseDocument(doc);
    }
  }

  // A source's bytes (bytesOf(), a fresh view each time) as the written
  // document: pieces copied out (they are handed on and given away), a
  // step between each so that the save can be held back or cancelled.
  async handOriginal(bytesOf, total, onStep, sink) {
    const size = bytesOf().length;
    const pieceSize = sink ? HANDED_PIECE : PIECE;
    const pieces = [];
    for (let at = 0; at < size; at += pieceSize) {
      await onStep(Math.floor((at / size) * (total - 1)), total);
      const piece = bytesOf().slice(at, Math.min(size, at + pieceSize));
      if (sink) sink(piece);
      else pieces.push(piece);
    }
    await onStep(total, total);
    return pieces;
  }

  // The XMP packet of the first page's source, as the copy would keep it;
  // null when there is none or it cannot be read.
  async sourceXmp(pages, plain) {
    const src = pages.find((p) => p.src)?.src;
    if (!src) return null;
    try {
      return await sourceMetadata(() => plain.get(src) ?? this.bytesOf(src));
    } catch {
      return null;
    }
  }

  // plain: Map src -> the bytes to copy instead of the source's own.
  // info, now: the properties to write (see copyPages).
  copy(pages, title, onStep, sink = null, layout = null, plain = new Map(), info = null, now = new Date()) {
    const pageCounts = new Map();
    for (const p of pages) if (p.src && !pageCounts.has(p.src)) pageCounts.set(p.src, this.pageCount(p.src));
    return copyPages({
      // A fresh view each time: one taken before the heap grew is empty.
      bytesOf: (src) => plain.get(src) ?? this.bytesOf(src),
      pages,
      pageCounts,
      title,
      onStep,
      pieceSize: sink ? HANDED_PIECE : PIECE,
      sink,
      layout,
      info,
      now,
    });
  }

  // The engine's own way: each source's pages imported into a new document,
  // which is then saved.
  async importPages(pages, title, onStep, total, info = null, now = new Date()) {
    const out = this.P.FPDF_CreateNewDocument();
    if (!out) throw new EngineError("memory", "out of memory");
    try {
      // Each source's pages in one import, so the resources they share are
      // copied once; then the pages are put in order.
      const bySource = new Map();
      const blanks = [];
      pages.forEach((p, pos) => {
        if (!p.src) return blanks.push(pos);
        if (!bySource.has(p.src)) bySource.set(p.src, []);
        bySource.get(p.src).push(pos);
      });
      const placed = new Array(pages.length); // position in `out` after import
      let count = 0;
      for (const [src, positions] of bySource) {
        const s = this.source(src);
        // A fresh handle, closed right after: its parsed objects are freed
        // before the next source is read.
        const doc = this.P.FPDF_LoadMemDocument64(s.ptr, s.size, s.password);
        if (!doc) throw new EngineError("damaged");
        const indices = this.malloc(4 * positions.length);
        try {
          positions.forEach((pos, k) => this.M.setValue(indices + 4 * k, pages[pos].index, "i32"));
          if (!this.P.FPDF_ImportPagesByIndex(out, doc, indices, positions.length, count)) {
            throw new EngineError("damaged", "the pages could not be copied");
          }
        } finally {
          this.free(indices);
          this.P.FPDF_CloseDocument(doc);
        }
        positions.forEach((pos, k) => (placed[pos] = count + k));
        count += positions.length;
        await onStep(count, total);
      }
      // Blank pages after the imported ones, then moved into place with them.
      for (const pos of blanks) {
        const [w, h] = pages[pos].blank ?? [595.28, 841.89];
        const page = this.P.FPDFPage_New(out, count, w, h);
        if (!page) throw new EngineError("memory", "out of memory");
        this.P.FPDF_ClosePage(page);
        placed[pos] = count++;
      }
      if (placed.some((p, i) => p !== i)) {
        const order = this.malloc(4 * pages.length);
        try {
          placed.forEach((p, k) => this.M.setValue(order + 4 * k, p, "i32"));
          if (!this.P.FPDF_MovePages(out, order, pages.length, 0)) throw new EngineError("engine", "the pages could not be ordered");
        } finally {
          this.free(order);
        }
      }
      pages.forEach((p, pos) => {
        const quarter = Math.round((p.rotation || 0) / 90) % 4;
        if (!quarter && !p.cropBox) return;
        const page = this.P.FPDF_LoadPage(out, pos);
        if (!page) return;
        if (quarter) this.P.FPDFPage_SetRotation(page, (this.P.FPDFPage_GetRotation(page) + quarter + 4) % 4);
        if (p.cropBox) this.P.FPDFPage_SetCropBox(page, ...p.cropBox);
        this.P.FPDF_ClosePage(page);
      });
      if (info) {
        // The engine's import keeps no document information: the first
        // source's is not there to keep either.
        for (const f of INFO_FIELDS) {
          const v = cleanText(info[f] ?? "");
          if (v) this.setMeta(out, f[0].toUpperCase() + f.slice(1), v);
        }
        this.setMeta(out, "ModDate", pdfDate(now));
      } else if (title) this.setTitle(out, title);
      await onStep(pages.length + 2, total);
      return this.save(out);
    } finally {
      this.P.FPDF_CloseDocument(out);
    }
  }

  setTitle(doc, title) {
    this.setMeta(doc, "Title", title);
  }

  setMeta(doc, key, text) {
    // FPDF has no setter for /Info; the EmbedPDF one takes UTF-16.
    const bytes = (text.length + 1) * 2;
    const buf = this.malloc(bytes);
    try {
      this.M.stringToUTF16(text, buf, bytes);
      this.P.EPDF_SetMetaText(doc, key, buf);
    } finally {
      this.free(buf);
    }
  }

  // A source's document information as the properties show it: {title,
  // author, subject, keywords}, "" for what it lacks.
  meta(id) {
    const { doc } = this.source(id);
    const out = {};
    for (const f of INFO_FIELDS) {
      const key = f[0].toUpperCase() + f.slice(1);
      const tag = this.malloc(key.length + 1);
      try {
        for (let i = 0; i < key.length; i++) this.M.HEAPU8[tag + i] = key.charCodeAt(i);
        this.M.HEAPU8[tag + key.length] = 0;
        out[f] = cleanText(this.utf16((buf, len) => this.E.FPDF_GetMetaText(doc, tag, buf, len)));
      } finally {
        this.free(tag);
      }
    }
    return out;
  }

  save(doc) {
    const pieces = [];
    let piece = new Uint8Array(PIECE);
    let fill = 0;
    this.sink = {
      push(bytes) {
        let at = 0;
        while (at < bytes.length) {
          const n = Math.min(bytes.length - at, PIECE - fill);
          piece.set(bytes.subarray(at, at + n), fill);
          fill += n;
          at += n;
          if (fill === PIECE) {
            pieces.push(piece);
            piece = new Uint8Array(PIECE);
            fill = 0;
          }
        }
      },
    };
    try {
      if (!this.P.FPDF_SaveAsCopy(doc, this.fileWrite, 0)) throw new EngineError("engine", "the document could not be written");
    } finally {
      this.sink = null;
    }
    if (fill) pieces.push(piece.slice(0, fill));
    return pieces;
  }

  // The bookmarks of `outline` that open another file take their action's
  // file and destination as the source writes them: the engine reads a
  // named destination there as one of this document.
  async remoteAsWritten(src, outline, plain) {
    const remote = [];
    const walk = (nodes) => {
      for (const n of nodes) {
        if (n.away?.file !== undefined) remote.push(n);
        walk(n.children);
      }
    };
    walk(outline);
    if (!remote.length) return;
    let raw;
    try {
      raw = await remoteBookmarks(() => plain.get(src) ?? this.bytesOf(src));
    } catch {
      return;
    }
    if (raw.length !== remote.length) return;
    remote.forEach((n, i) => {
      if (raw[i]) n.away = { ...n.away, raw: raw[i] };
    });
  }

  // Bookmarks, named destinations and the links the import left without a
  // target: an update to append to the written pieces, or null. `layout`:
  // what the copy kept when it handed its pieces on (pieces is then empty);
  // `plain`: the bytes read instead of an encrypted source's.
  // `metadata`: an XMP packet for the catalog (the engine's import wrote none).
  async addStructure(pieces, pages, fileNames, layout = null, plain = new Map(), metadata = null) {
    const sources = new Map();
    for (const src of new Set(pages.map((p) => p.src).filter(Boolean))) {
      const outline = this.outline(src);
      await this.remoteAsWritten(src, outline, plain);
      sources.set(src, { name: fileNames.get(src) ?? "", outline });
    }
    const written = new WrittenPdf(pieces, {
      pageNums: this.lastWrite.how === "copy" ? pages.map((_, pos) => copiedPageNum(pos)) : null,
      layout,
    });
    const places = new Map();
    pages.forEach((p, pos) => {
      const key = `${p.src}:${p.index}`;
      if (p.src && !places.has(key)) places.set(key, pos);
    });
    const pageNums = written.pageNums();
    const found = pages.map((p, pos) => (p.src ? written.internalLinks(pageNums[pos]) : []));
    // Each source's named destinations, read from its bytes: also those no
    // link uses (a file opened at #nameddest=...). Where they cannot be
    // read, the engine's meaning of the names the kept links use.
    const own = new Map();
    for (const src of sources.keys()) {
      let every = new Map();
      try {
        every = await namedDests(() => plain.get(src) ?? this.bytesOf(src));
      } catch {
        // Left to the engine, name by name.
      }
      own.set(src, every);
    }
    pages.forEach((p, pos) => {
      const mine = own.get(p.src);
      for (const l of found[pos]) if (l.name !== null && !mine.has(l.name)) mine.set(l.name, this.namedDest(p.src, l.name));
    });
    const names = new Map(
      [...own].map(([src, m]) => [src, [...m].filter(([, t]) => t).map(([name, t]) => ({ name, page: t.page, view: t.view }))]),
    );
    const kept = buildNames(pages, names);
    const winner = new Map(kept.map((n) => [n.name, n.pos]));
    // Links that would go wrong: those the import left without a target (an
    // explicit destination on a page imported later; the source page says
    // where it went), and named ones whose name now means another source's
    // page or a page left out (made explicit, to their own source's page).
    const links = [];
    pages.forEach((p, pos) => {
      let targets = null;
      for (const l of found[pos]) {
        if (l.name === null) {
          targets ??= this.linkTargets(p.src, p.index);
          const t = targets.get(l.index);
          if (t) links.push({ num: l.num, pos: places.get(`${p.src}:${t.page}`) ?? null, view: t.view });
          continue;
        }
        const mine = own.get(p.src).get(l.name);
        const to = mine ? places.get(`${p.src}:${mine.page}`) : undefined;
        if (to !== undefined && winner.get(l.name) === to) continue;
        links.push({ num: l.num, pos: to ?? null, view: mine?.view ?? null });
      }
    });
    const parts = { outline: buildOutline(pages, sources), names: kept, links, metadata };
    // The copy's own table is a cross-reference stream: its update may be too.
    return this.lastWrite.how === "copy" ? makeCompactUpdate(written, parts) : makeUpdate(written, parts);
  }
}
