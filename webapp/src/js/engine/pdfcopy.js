// Writes a new PDF whose pages are copies of source pages by copying the
// bytes of the objects they use, with the references between them
// renumbered. Only the dictionaries and arrays being copied are scanned;
// content, fonts and images cross as the bytes they are, so a merge costs
// about its output in memory and the engine's heap is not touched. Pure
// module (no DOM, no engine): Node tests run it.
//
// What it does not understand or finds inconsistent (encryption, a table of
// objects that does not match the file, a filter it cannot undo on an object
// or cross-reference stream, a page count other than the engine's, a file
// that declares more objects or data than its size can hold) throws
// CopyUnsupported: the caller then writes the job with the engine, which
// repairs and decrypts. The syntax is read by pdfsyntax.js.

import { concatBytes } from "../base/base64.js";
import { textString, byteString, KeptObjects } from "./pdfpatch.js";
import { infoEntries as editedInfo, updateXmp } from "./pdfmeta.js";
import { CLASS, LF, CR, PERCENT, LP, SLASH, LT, LB, isDigit, latin1, latin1Bytes, isName, deflate } from "./pdfbytes.js";
import { PdfSyntaxError, decodeString, stringBytes, ws, tokenEnd, stringEnd, hexEnd, refEnd, valueEnd, entries, find, valueStart, items, numberAt, refAt, nameAt, startsWith, typeIn, typeOf } from "./pdfsyntax.js";

export { numberAt };

export class CopyUnsupported extends Error {
  constructor(message) {
    super(message);
    this.name = "CopyUnsupported";
    this.code = "copy-unsupported";
  }
}

function no(why) {
  throw new CopyUnsupported(why);
}

// What the syntax reader cannot read is refused as CopyUnsupported, the
// same as what the copy itself cannot do.
function refusing(fn) {
  return (...args) => {
    try {
      const r = fn(...args);
      return r instanceof Promise ? r.catch((e) => Promise.reject(refused(e))) : r;
    } catch (e) {
      throw refused(e);
    }
  };
}
function refused(e) {
  return e instanceof PdfSyntaxError ? new CopyUnsupported(e.message) : e;
}

// ---- Decoding the streams the reader itself needs ----

// The inflater: fflate's Unzlib where the engine's worker installed it
// (useUnzlib), else the platform's DecompressionStream. WebKit's never
// frees a stream's zlib state (some 40 KB: its destructor ends it as a
// deflate stream), and a save reads hundreds of streams: each save of a
// large manual left 20 MB in the web process.
let Unzlib = null;
export function useUnzlib(cls) {
  Unzlib = cls;
}
// Unzlib is given the input this much at a time: a bomb's output is caught
// within about a thousand times this.
const INFLATE_SLICE = 4096;

// Inflates at most `limit` bytes: a stream that decodes to more is refused
// while it is read, before its output is held (a few kilobytes of zeros
// can claim gigabytes).
async function inflate(bytes, limit) {
  if (Unzlib) return inflateSliced(bytes, limit);
  const ds = new DecompressionStream("deflate");
  const w = ds.writable.getWriter();
  w.write(bytes).catch(() => {});
  w.close().catch(() => {});
  const reader = ds.readable.getReader();
  const parts = [];
  let n = 0;
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      n += value.length;
      if (n > limit) {
        reader.cancel().catch(() => {});
        return no("a stream decodes to more than its bound");
      }
      parts.push(value);
    }
  } catch (e) {
    if (e instanceof CopyUnsupported) throw e;
    return no("damaged compressed stream");
  }
  return joined(parts, n);
}

function inflateSliced(bytes, limit) {
  const parts = [];
  let n = 0;
  const z = new Unzlib((chunk) => {
    n += chunk.length;
    if (n <= limit && chunk.length) parts.push(chunk);
  });
  try {
    let at = 0;
    do {
      const end = Math.min(at + INFLATE_SLICE, bytes.length);
      z.push(bytes.subarray(at, end), end === bytes.length);
      at = end;
    } while (at < bytes.length && n <= limit);
  } catch {
    return no("damaged compressed stream");
  }
  if (n > limit) return no("a stream decodes to more than its bound");
  return joined(parts, n);
}

function joined(parts, n) {
  if (parts.length === 1) return parts[0];
  const out = new Uint8Array(n);
  let at = 0;
  for (const p of parts) {
    out.set(p, at);
    at += p.length;
  }
  return out;
}

// Undoes a PNG predictor (/Predictor 10 to 15), the one cross-reference
// streams use.
export function unpredict(data, { Predictor = 1, Colors = 1, BitsPerComponent = 8, Columns = 1 } = {}) {
  if (Predictor === 1) return data;
  if (Predictor < 10 || Predictor > 15) no(`predictor ${Predictor}`);
  const bpp = Math.max(1, Math.ceil((Colors * BitsPerComponent) / 8));
  const row = Math.ceil((Columns * Colors * BitsPerComponent) / 8);
  if (!(row > 0)) no("bad predictor parameters");
  const rows = Math.floor(data.length / (row + 1));
  const out = new Uint8Array(rows * row);
  for (let r = 0; r < rows; r++) {
    const filter = data[r * (row + 1)];
    const src = r * (row + 1) + 1;
    const dst = r * row;
    for (let i = 0; i < row; i++) {
      const x = data[src + i];
      const a = i >= bpp ? out[dst + i - bpp] : 0;
      const up = r ? out[dst - row + i] : 0;
      let v;
      if (filter === 0) v = x;
      else if (filter === 1) v = x + a;
      else if (filter === 2) v = x + up;
      else if (filter === 3) v = x + ((a + up) >> 1);
      else if (filter === 4) {
        const c = r && i >= bpp ? out[dst - row + i - bpp] : 0;
        const p = a + up - c;
        const pa = Math.abs(p - a);
        const pb = Math.abs(p - up);
        const pc = Math.abs(p - c);
        v = x + (pa <= pb && pa <= pc ? a : pb <= pc ? up : c);
      } else no(`PNG filter ${filter}`);
      out[dst + i] = v;
    }
  }
  return out;
}

// The integers of a direct dictionary (the decode parameters).
function intDict(b, s, e) {
  const ents = entries(b, s, e);
  if (!ents) no("decode parameters");
  const out = {};
  for (let k = 0; k < ents.length; k += 4) out[latin1(b, ents[k] + 1, ents[k + 1])] = numberAt(b, ents[k + 2], ents[k + 3]);
  return out;
}

// The data of a stream the reader needs (cross-reference or object stream):
// none or /FlateDecode, with a PNG predictor; `limit` bounds its decoded
// size.
async function decodeStream(b, ents, from, to, limit) {
  const raw = b.slice(from, to); // owned: the source view may go stale while inflating
  const f = find(b, ents, "Filter");
  let flate = false;
  if (f >= 0) {
    const s = ents[f + 2];
    const e = ents[f + 3];
    const list = b[s] === LB ? items(b, s, e) : [s, e];
    if (list.length > 2) no("more than one filter");
    if (list.length) {
      const name = nameAt(b, list[0], list[1]);
      if (name !== "FlateDecode" && name !== "Fl") no(`filter ${name ?? "not a name"}`);
      flate = true;
    }
  }
  let parms = {};
  const d = find(b, ents, "DecodeParms");
  if (d >= 0) {
    const s = ents[d + 2];
    const e = ents[d + 3];
    if (b[s] === LB) {
      const list = items(b, s, e);
      if (list.length && nameAt(b, list[0], list[1]) === null && !startsWith(b, list[0], "null")) parms = intDict(b, list[0], list[1]);
    } else if (!startsWith(b, s, "null")) parms = intDict(b, s, e);
  }
  return unpredict(flate ? await inflate(raw, limit) : raw, parms);
}

// ---- A source document ----

const FREE = 1;
const IN_FILE = 2;
const IN_STREAM = 3;
// Object streams kept decoded, by their size in bytes. Pages reach back to
// streams read long before (fonts, shared resources): with 4 MiB, three
// large manuals decoded half their streams twice; 16 MiB held all of theirs
// (16 MB) and made the copy a third faster.
const STREAM_CACHE = 16 * 1024 * 1024;

// Bounds taken from the file's real size, never from what it declares: a
// table of objects costs 13 bytes a number, so a file of 146 KB declaring
// 50 million objects would have cost 1.3 GB. A real file spends far more
// than four bytes on each object it numbers (its entry in a table, its
// header in an object stream); past the bound the engine writes the job.
export function objectBound(fileSize) {
  return Math.min(50_000_000, 65536 + Math.floor(fileSize / 4));
}
// An object stream's data: deflate compresses real syntax tenfold, seldom
// fiftyfold; a thousandfold is a bomb.
export function objectStreamBound(encodedSize) {
  return Math.min(256 * 1024 * 1024, Math.max(1024 * 1024, 200 * encodedSize));
}

// The value of object `num`: b[s, e), in the source's bytes (`file`) or in
// a decoded object stream; `data` is where a stream's data starts, else -1.
const NULL_OBJECT = { b: new TextEncoder().encode("null"), s: 0, e: 4, file: false, data: -1 };

class Source {
  // encrypted: read an encrypted file's table of objects rather than refuse
  // it (its strings and streams stay unreadable).
  constructor(fetch, streamCache = STREAM_CACHE, { encrypted = false } = {}) {
    this.fetch = fetch;
    this.encrypted = encrypted;
    this.trailers = []; // each section's trailer, newest first: {s, e, encrypt: {ref} or {s, e}}
    this.streamCache = streamCache;
    this.view = null;
    this.length = -1;
    this.cap = 0;
    this.kind = new Uint8Array(0);
    this.loc = new Float64Array(0); // file offset, or the object stream's number
    this.idx = new Int32Array(0); // index in the object stream
    this.streams = new Map(); // object stream number -> {data, nums, offs, first}
    this.cached = 0;
    this.maxNum = 0;
  }

  // The source's bytes; asked again when the view went stale (the memory
  // behind it grew) or after a pause in which it may have.
  bytes() {
    let v = this.view;
    if (!v || v.byteLength === 0) {
      v = this.fetch();
      if (!(v instanceof Uint8Array)) throw new TypeError("source bytes must be a Uint8Array");
      if (this.length >= 0 && v.length !== this.length) no("the source changed");
      this.length = v.length;
      this.view = v;
    }
    return v;
  }

  forget() {
    this.view = null;
  }

  grow(n) {
    if (n < this.cap) return;
    let cap = Math.max(16, this.cap);
    while (cap <= n) cap *= 2;
    const kind = new Uint8Array(cap);
    kind.set(this.kind);
    const loc = new Float64Array(cap);
    loc.set(this.loc);
    const idx = new Int32Array(cap);
    idx.set(this.idx);
    Object.assign(this, { cap, kind, loc, idx });
  }

  // The newest section says first: an entry already set stays.
  entry(num, kind, loc, idx) {
    if (num > this.maxNum) no("object number out of range");
    this.grow(num);
    if (this.kind[num]) return;
    this.kind[num] = kind;
    this.loc[num] = loc;
    this.idx[num] = idx;
  }

  async open() {
    const b = this.bytes();
    if (!startsWith(b, 0, "%PDF-")) no("no PDF header at the start");
    this.maxNum = objectBound(b.length);
    this.version = numberAt(b, 5, tokenEnd(b, 5, Math.min(b.length, 16)));
    const tailFrom = Math.max(0, b.length - 4096);
    const tail = latin1(b, tailFrom, b.length);
    const at = tail.lastIndexOf("startxref");
    const m = at >= 0 ? /^startxref\s+(\d+)/.exec(tail.slice(at)) : null;
    if (!m) no("no startxref");
    let off = Number(m[1]);
    const seen = new Set();
    while (off !== null) {
      if (seen.has(off) || seen.size > 1000) no("cross-reference sections loop");
      seen.add(off);
      const t = await this.section(off);
      if (t.encrypt && !this.encrypted) no("encrypted");
      this.trailers.push(t);
      if (this.root === undefined && t.root >= 0) this.root = t.root;
      if (this.info === undefined && t.info > 0) this.info = t.info;
      // /Prev 0 ends the chain, as the engine reads it.
      off = t.prev > 0 ? t.prev : null;
    }
    if (!(this.root > 0) || this.root >= this.cap) no("no catalog");
  }

  // Reads the cross-reference section at `off`; returns its trailer's
  // {root, prev, encrypt}.
  async section(off) {
    const b = this.bytes();
    if (off >= b.length) no("cross-reference offset beyond the end");
    let i = ws(b, off, b.length);
    if (!startsWith(b, i, "xref")) return this.xrefStream(off);
    i += 4;
    const int = () => {
      i = ws(b, i, b.length);
      let v = 0;
      const from = i;
      for (; isDigit(b[i]); i++) v = v * 10 + b[i] - 48;
      if (i === from || i - from > 11) no("bad cross-reference table");
      return v;
    };
    for (;;) {
      i = ws(b, i, b.length);
      if (i >= b.length) no("no trailer");
      if (startsWith(b, i, "trailer")) break;
      const start = int();
      const count = int();
      if (start + count > this.maxNum + 1) no("object number out of range");
      for (let n = start; n < start + count; n++) {
        const o = int();
        int(); // generation
        i = ws(b, i, b.length);
        const k = b[i++];
        if (k === 0x6e) this.entry(n, IN_FILE, o, 0);
        // A free entry is final, even in a hybrid file (as the engine reads it).
        else if (k === 0x66) this.entry(n, FREE, 0, 0);
        else no("bad cross-reference entry");
      }
    }
    const ts = ws(b, i + 7, b.length);
    const ents = entries(b, ts, b.length);
    if (!ents) no("bad trailer");
    const t = this.trailerOf(b, ents);
    Object.assign(t, { s: ts, e: valueEnd(b, ts, b.length) });
    const x = find(b, ents, "XRefStm");
    if (x >= 0) {
      const at = numberAt(b, ents[x + 2], ents[x + 3]);
      if (!(at >= 0)) no("bad /XRefStm");
      await this.xrefStream(at);
    }
    return t;
  }

  trailerOf(b, ents) {
    const get = (key, fn) => {
      const k = find(b, ents, key);
      return k < 0 ? null : fn(b, ents[k + 2], ents[k + 3]);
    };
    const prev = get("Prev", numberAt);
    if (prev !== null && !(prev >= 0)) no("bad /Prev");
    const k = find(b, ents, "Encrypt");
    let encrypt = null;
    if (k >= 0 && !startsWith(b, ents[k + 2], "null")) {
      const ref = refAt(b, ents[k + 2], ents[k + 3]);
      encrypt = ref > 0 ? { ref } : { s: ents[k + 2], e: ents[k + 3] };
    }
    return {
      root: get("Root", refAt) ?? -1,
      info: get("Info", refAt) ?? -1,
      prev,
      encrypt,
      size: get("Size", numberAt),
    };
  }

  async xrefStream(off) {
    const b = this.bytes();
    const o = this.at(-1, off);
    if (o.data < 0) no("no cross-reference at its offset");
    const ents = entries(b, o.s, o.e);
    if (!ents || typeOf(b, ents) !== "XRef") no("no cross-reference stream at its offset");
    const t = this.trailerOf(b, ents);
    Object.assign(t, { s: o.s, e: o.e, stream: true });
    if (t.encrypt && !this.encrypted) no("encrypted");
    const k = find(b, ents, "Length");
    const len = k < 0 ? NaN : numberAt(b, ents[k + 2], ents[k + 3]);
    if (!(len >= 0)) no("cross-reference stream without a direct /Length");
    this.checkEnd(b, o.data, len);
    const wk = find(b, ents, "W");
    const w = wk < 0 ? null : items(b, ents[wk + 2], ents[wk + 3]);
    if (!w || w.length !== 6) no("bad /W");
    const widths = [0, 2, 4].map((j) => numberAt(b, w[j], w[j + 1]));
    if (widths.some((x) => !(x >= 0 && x <= 8))) no("bad /W");
    const ik = find(b, ents, "Index");
    let index = [0, t.size];
    if (ik >= 0) {
      const list = items(b, ents[ik + 2], ents[ik + 3]) ?? no("bad /Index");
      index = [];
      for (let j = 0; j < list.length; j += 2) index.push(numberAt(b, list[j], list[j + 1]));
    }
    if (index.length % 2 || index.some((x) => !(x >= 0))) no("bad /Index");
    // Every range within the bound, and no more entries than it allows:
    // checked before the data is decoded, whose size they set.
    let count = 0;
    for (let j = 0; j < index.length; j += 2) {
      if (index[j] + index[j + 1] > this.maxNum + 1) no("object number out of range");
      count += index[j + 1];
    }
    if (count > this.maxNum + 1) no("object number out of range");
    const rec = widths[0] + widths[1] + widths[2];
    // A predictor adds a byte a row, a row at least a byte long.
    const data = await decodeStream(b, ents, o.data, o.data + len, 2 * count * rec + 4096);
    let p = 0;
    const field = (width, dflt) => {
      if (!width) return dflt;
      let v = 0;
      for (let j = 0; j < width; j++) v = v * 256 + data[p++];
      return v;
    };
    for (let j = 0; j < index.length; j += 2) {
      for (let n = index[j]; n < index[j] + index[j + 1]; n++) {
        if (p + rec > data.length) no("cross-reference stream too short");
        const type = field(widths[0], 1);
        const f2 = field(widths[1], 0);
        const f3 = field(widths[2], 0);
        if (type === 0) this.entry(n, FREE, 0, 0);
        else if (type === 1) this.entry(n, IN_FILE, f2, 0);
        else if (type === 2) this.entry(n, IN_STREAM, f2, f3);
        // Other types are to be read as null.
      }
    }
    return t;
  }

  // After a stream's data: only white space before "endstream".
  checkEnd(b, data, len) {
    let j = data + len;
    if (j > b.length) no("stream runs past the end");
    for (let k = 0; k < 64 && j < b.length && CLASS[b[j]] === 1; k++) j++;
    if (!startsWith(b, j, "endstream")) no("stream length does not match");
  }

  // The object at file offset `off`, which must be object `num` (any
  // number when num is -1).
  at(num, off) {
    const b = this.bytes();
    const end = b.length;
    let i = ws(b, off, end);
    let n = 0;
    const from = i;
    for (; isDigit(b[i]); i++) n = n * 10 + b[i] - 48;
    const mid = ws(b, i, end);
    let j = mid;
    while (isDigit(b[j])) j++;
    const k = ws(b, j, end);
    if (i === from || mid === i || j === mid || (num >= 0 && n !== num) || !startsWith(b, k, "obj")) {
      no(`object ${num} is not at its offset`);
    }
    const s = ws(b, k + 3, end);
    const e = valueEnd(b, s, end);
    let data = -1;
    const after = ws(b, e, end);
    if (startsWith(b, after, "stream")) {
      data = after + 6;
      if (b[data] === CR && b[data + 1] === LF) data += 2;
      else if (b[data] === LF || b[data] === CR) data += 1;
    }
    return { b, s, e, file: true, data };
  }

  // True when object `num` can be read without waiting.
  ready(num) {
    return num >= this.cap || this.kind[num] !== IN_STREAM || this.streams.has(this.loc[num]);
  }

  // Makes objects readable without waiting: decodes their object streams.
  async need(...nums) {
    for (let round = 0; round < 4; round++) {
      const missing = nums.filter((n) => !this.ready(n));
      if (!missing.length) return;
      for (const n of missing) await this.loadStream(this.loc[n]);
      this.forget();
    }
    no("object streams do not stay loaded");
  }

  // Object `num` (it must be ready); NULL_OBJECT for a free or absent one.
  object(num) {
    if (num <= 0 || num >= this.cap) return NULL_OBJECT;
    const kind = this.kind[num];
    if (kind === IN_FILE) return this.at(num, this.loc[num]);
    if (kind !== IN_STREAM) return NULL_OBJECT;
    const stm = this.streams.get(this.loc[num]);
    if (!stm) throw new Error(`object ${num} is not loaded`);
    // Most recently used last.
    this.streams.delete(this.loc[num]);
    this.streams.set(this.loc[num], stm);
    let k = this.idx[num];
    if (stm.nums[k] !== num) k = stm.nums.indexOf(num);
    if (k < 0) no(`object ${num} is not in its object stream`);
    const s = stm.first + stm.offs[k];
    if (s >= stm.data.length) no("bad object stream");
    return { b: stm.data, s: ws(stm.data, s, stm.data.length), e: valueEnd(stm.data, s, stm.data.length), file: false, data: -1 };
  }

  async loadStream(stmNum) {
    if (this.streams.has(stmNum)) return;
    if (!(stmNum > 0 && stmNum < this.cap) || this.kind[stmNum] !== IN_FILE) no("object stream missing");
    const o = this.at(stmNum, this.loc[stmNum]);
    const b = o.b;
    const ents = entries(b, o.s, o.e);
    if (o.data < 0 || !ents || typeOf(b, ents) !== "ObjStm") no("bad object stream");
    const int = (key) => {
      const k = find(b, ents, key);
      return k < 0 ? NaN : numberAt(b, ents[k + 2], ents[k + 3]);
    };
    const n = int("N");
    const first = int("First");
    // Each entry of the header takes at least four bytes.
    if (!(n >= 0 && first >= 0 && n * 4 <= first + 4 && n <= this.maxNum)) no("bad object stream");
    let len = int("Length");
    if (Number.isNaN(len)) {
      const k = find(b, ents, "Length");
      const ref = k < 0 ? -1 : refAt(b, ents[k + 2], ents[k + 3]);
      if (ref <= 0 || ref >= this.cap || this.kind[ref] !== IN_FILE) no("object stream without a length");
      const lo = this.at(ref, this.loc[ref]);
      len = numberAt(lo.b, lo.s, lo.e);
      if (!(len >= 0)) no("bad stream length");
    }
    this.checkEnd(b, o.data, len);
    const data = await decodeStream(b, ents, o.data, o.data + len, objectStreamBound(len));
    // The header lies within the data: /N and /First are what it declares.
    if (first > data.length) no("bad object stream");
    const nums = new Int32Array(n);
    const offs = new Int32Array(n);
    let i = 0;
    const int2 = () => {
      i = ws(data, i, first);
      let v = 0;
      const from = i;
      for (; i < first && isDigit(data[i]); i++) v = v * 10 + data[i] - 48;
      if (i === from) no("bad object stream header");
      return v;
    };
    for (let k = 0; k < n; k++) {
      nums[k] = int2();
      offs[k] = int2();
    }
    this.streams.set(stmNum, { data, nums, offs, first });
    this.cached += data.length;
    // The oldest go first; the two newest stay, since a caller may be
    // waiting for both.
    for (const [key, stm] of this.streams) {
      if (this.cached <= this.streamCache || this.streams.size <= 2) break;
      this.streams.delete(key);
      this.cached -= stm.data.length;
    }
  }

  // The number object `num` holds (NaN for anything else); it must be ready.
  number(num) {
    const o = this.object(num);
    return numberAt(o.b, o.s, o.e);
  }

  // The page tree: `pages` (object numbers, in order) and `inherited`
  // (per page, the attributes it takes from its ancestors). Marks the
  // tree's nodes and pages in `role`.
  async pageTree() {
    await this.need(this.root);
    let o = this.object(this.root);
    let ents = entries(o.b, o.s, o.e) ?? no("bad catalog");
    const k = find(o.b, ents, "Pages");
    const top = k < 0 ? -1 : refAt(o.b, ents[k + 2], ents[k + 3]);
    if (top <= 0) no("no page tree");
    this.role = new Uint8Array(this.cap);
    this.role[this.root] = NODE;
    this.pages = [];
    this.inherited = [];
    const walk = async (num, inh, depth) => {
      if (depth > 256) no("page tree too deep");
      if (num <= 0 || num >= this.cap || this.kind[num] === 0 || this.kind[num] === FREE) no("missing page tree node");
      if (this.role[num]) no("page tree node used twice");
      await this.need(num);
      o = this.object(num);
      const b = o.b;
      ents = entries(b, o.s, o.e) ?? no("bad page tree node");
      const kk = find(b, ents, "Kids");
      if (kk < 0) {
        this.role[num] = PAGE;
        this.pages.push(num);
        this.inherited.push(inh);
        return;
      }
      this.role[num] = NODE;
      const own = {};
      for (const key of ["Resources", "MediaBox", "CropBox", "Rotate"]) {
        const at = find(b, ents, key);
        if (at >= 0) own[key] = b.slice(ents[at + 2], ents[at + 3]);
      }
      let list = items(b, ents[kk + 2], ents[kk + 3]);
      if (!list) {
        // Kids by reference.
        const ref = refAt(b, ents[kk + 2], ents[kk + 3]);
        if (ref <= 0) no("bad /Kids");
        await this.need(ref);
        const ko = this.object(ref);
        list = items(ko.b, ko.s, ko.e) ?? no("bad /Kids");
        list = refsOf(ko.b, list);
      } else list = refsOf(b, list);
      const next = Object.keys(own).length ? { ...inh, ...own } : inh;
      for (const kid of list) await walk(kid, next, depth + 1);
    };
    await walk(top, {}, 0);
  }
}

function refsOf(b, list) {
  const out = [];
  for (let j = 0; j < list.length; j += 2) {
    const r = refAt(b, list[j], list[j + 1]);
    if (r <= 0) no("a page tree kid that is not a reference");
    out.push(r);
  }
  return out;
}

// Roles of source objects.
const PAGE = 1; // a page of the tree
const NODE = 2; // a node of the tree or the catalog
const DROP = 3; // left out: references to it become null (a form field of pages left out)

// ---- Writing ----

// The written bytes, in pieces of `size`: kept, or handed to `sink` as
// each is full. With `kept` (KeptObjects), the objects written between
// keepStart() and keepEnd() are also copied there.
class Writer {
  constructor(size, sink = null, kept = null) {
    this.size = size;
    this.sink = sink;
    this.kept = kept;
    this.pieces = [];
    this.piece = new Uint8Array(size);
    this.fill = 0;
    this.pos = 0;
    this.rec = -1; // where the object being kept starts in this piece
    this.recPos = 0; // ... and in the document
    this.handed = 0; // pieces given to the sink
  }

  mark() {
    return { piece: this.pieces.length, fill: this.fill };
  }

  // A copy of the bytes written since `mark` (of a writer that keeps its
  // pieces).
  since(mark) {
    if (mark.piece === this.pieces.length) return this.piece.slice(mark.fill, this.fill);
    return concatBytes([this.pieces[mark.piece].subarray(mark.fill), ...this.pieces.slice(mark.piece + 1), this.piece.subarray(0, this.fill)]);
  }

  keepStart() {
    if (!this.kept) return;
    this.rec = this.fill;
    this.recPos = this.pos;
    this.kept.begin();
  }

  keepEnd() {
    if (this.rec < 0) return;
    this.kept.append(this.piece, this.rec, this.fill);
    this.kept.close(this.recPos);
    this.rec = -1;
  }

  bytes(b, from, to) {
    this.pos += to - from;
    // Short spans byte by byte: a view per span would be garbage.
    if (to - from <= 512 && this.fill + (to - from) < this.size) {
      const piece = this.piece;
      let f = this.fill;
      for (let i = from; i < to; i++) piece[f++] = b[i];
      this.fill = f;
      return;
    }
    while (from < to) {
      const n = Math.min(to - from, this.size - this.fill);
      this.piece.set(b.subarray(from, from + n), this.fill);
      this.fill += n;
      from += n;
      if (this.fill === this.size) this.flush();
    }
  }

  // A non-negative integer's digits, without making its text.
  number(n) {
    let digits = 1;
    for (let p = 10; p <= n; p *= 10) digits++;
    this.pos += digits;
    if (this.fill + digits > this.size) {
      this.pos -= digits;
      this.text(String(n));
      return;
    }
    for (let k = this.fill + digits - 1; k >= this.fill; k--) {
      this.piece[k] = 48 + (n % 10);
      n = Math.floor(n / 10);
    }
    this.fill += digits;
    if (this.fill === this.size) this.flush();
  }

  // Text whose every code is a byte.
  text(s) {
    this.pos += s.length;
    for (let i = 0; i < s.length; i++) {
      this.piece[this.fill++] = s.charCodeAt(i);
      if (this.fill === this.size) this.flush();
    }
  }

  flush() {
    if (this.rec >= 0) {
      this.kept.append(this.piece, this.rec, this.fill);
      this.rec = 0;
    }
    this.hand(this.piece);
    this.piece = new Uint8Array(this.size);
    this.fill = 0;
  }

  hand(piece) {
    if (this.sink) {
      this.handed++;
      this.sink(piece);
    } else this.pieces.push(piece);
  }

  finish() {
    if (this.fill) this.hand(this.piece.slice(0, this.fill));
    this.piece = null;
    if (this.kept) this.kept.length = this.pos;
    return this.pieces;
  }
}

function decimal(v) {
  return String(Math.round(v * 1000) / 1000);
}

const now = () => (globalThis.performance ? performance.now() : Date.now());

// Renumbers and writes the objects of one source that the copied pages use.
class SourceCopy {
  constructor(src, out, offsets, firstNum) {
    this.src = src;
    this.out = out;
    this.offsets = offsets;
    this.next = firstNum;
    this.newNum = new Int32Array(src.cap);
    this.queue = new Int32Array(1024);
    this.queued = 0;
    // Dictionaries written otherwise: num -> {title (the /T to write
    // instead), kids (prune /Kids of what is left out)}.
    this.rewrite = new Map();
    this.structOffset = 0;
    this.packer = null; // Packer: where objects that are not streams go
  }

  // The value b[s, e) with its references renumbered, as text; the objects
  // it leads to are queued as value() queues them.
  valueText(b, s, e) {
    const real = this.out;
    const tmp = new Writer(65536);
    this.out = tmp;
    try {
      this.value(b, s, e);
    } finally {
      this.out = real;
    }
    const parts = tmp.finish();
    return parts.map((p) => latin1(p, 0, p.length)).join("");
  }

  // In a merge, the keys of a second structure tree's parent tree come
  // after the first's: the /StructParents of pages and form XObjects and
  // the /StructParent of annotations move by `structOffset`. Returns the
  // keys to leave out of a dictionary and the text that replaces them.
  shiftStructParents(b, ents) {
    if (!this.structOffset) return NO_SHIFT;
    let text = "";
    const skip = [];
    for (const key of ["StructParents", "StructParent"]) {
      const k = find(b, ents, key);
      if (k < 0) continue;
      const v = numberAt(b, ents[k + 2], ents[k + 3]);
      if (!Number.isInteger(v)) continue;
      skip.push(key);
      text += ` /${key} ${v + this.structOffset}`;
    }
    return skip.length ? { skip, text } : NO_SHIFT;
  }

  // A dictionary of `rewrite`: its /T replaced, its /Kids without the
  // objects left out, its /K (a structure element's) as the items `order`
  // lists.
  rewritten(b, ents, how) {
    const out = this.out;
    out.text("<<");
    const skip = [];
    if (how.title !== undefined) skip.push("T");
    const kk = find(b, ents, "Kids");
    const kids = how.kids && kk >= 0 ? items(b, ents[kk + 2], ents[kk + 3]) : null;
    if (kids) skip.push("Kids");
    const ck = how.order ? find(b, ents, "K") : -1;
    const content = ck >= 0 ? items(b, ents[ck + 2], ents[ck + 3]) : null;
    if (content) skip.push("K");
    const shifted = this.shiftStructParents(b, ents);
    skip.push(...shifted.skip);
    this.entriesBut(b, ents, skip);
    out.text(shifted.text);
    if (how.title !== undefined) out.text(` /T ${how.title}`);
    if (content) {
      // The structure element's content on kept pages, in their order.
      out.text(" /K [");
      for (const i of how.order) {
        out.text(" ");
        this.value(b, content[2 * i], content[2 * i + 1]);
      }
      out.text(" ]");
    }
    if (kids) {
      out.text(" /Kids [");
      for (let j = 0; j < kids.length; j += 2) {
        const r = refAt(b, kids[j], kids[j + 1]);
        if (r > 0 && this.src.role[r] === DROP) continue;
        out.text(" ");
        this.value(b, kids[j], kids[j + 1]);
      }
      out.text(" ]");
    }
    out.text(" >>");
  }

  // The new number of source object `num`, 0 for null: a page left out, the
  // page tree, the catalog, a free or absent object.
  map(num) {
    const src = this.src;
    if (num <= 0 || num >= src.cap) return 0;
    const n = this.newNum[num];
    if (n || src.role[num]) return n;
    const kind = src.kind[num];
    if (kind !== IN_FILE && kind !== IN_STREAM) return 0;
    this.newNum[num] = this.next;
    if (this.queued === this.queue.length) {
      const q = new Int32Array(this.queue.length * 2);
      q.set(this.queue);
      this.queue = q;
    }
    this.queue[this.queued++] = num;
    return this.next++;
  }

  // Writes the value b[s, e) with its references renumbered.
  value(b, s, e) {
    const out = this.out;
    let span = s;
    let i = s;
    while (i < e) {
      const c = b[i];
      const cls = CLASS[c];
      if (cls === 1) {
        i++;
        continue;
      }
      if (cls === 2) {
        if (c === LP) i = stringEnd(b, i, e);
        else if (c === LT) i = b[i + 1] === LT ? i + 2 : hexEnd(b, i, e);
        else if (c === SLASH) i = tokenEnd(b, i + 1, e);
        else if (c === PERCENT) {
          while (i < e && b[i] !== LF && b[i] !== CR) i++;
        } else i++;
        continue;
      }
      const j = tokenEnd(b, i, e);
      if (isDigit(c)) {
        const r = refEnd(b, i, j, e);
        if (r > 0) {
          out.bytes(b, span, i);
          let num = 0;
          for (let k = i; k < j; k++) num = num * 10 + b[k] - 48;
          const n = this.map(num);
          if (n) {
            out.number(n);
            out.text(" 0 R");
          } else out.text("null");
          span = i = r;
          continue;
        }
      }
      i = j;
    }
    out.bytes(b, span, e);
  }

  // Writes the entries of a dictionary but those in `skip`.
  entriesBut(b, ents, skip) {
    const out = this.out;
    for (let k = 0; k < ents.length; k += 4) {
      let skipped = false;
      for (let n = 0; n < skip.length && !skipped; n++) skipped = isName(b, ents[k], ents[k + 1], skip[n]);
      if (skipped) continue;
      out.text(" ");
      out.bytes(b, ents[k], ents[k + 1]);
      out.text(" ");
      this.value(b, ents[k + 2], ents[k + 3]);
    }
  }

  begin(num) {
    this.offsets.set(num, this.out.pos);
    this.out.text(`${num} 0 obj\n`);
  }

  // Writes a kept page as object `num`: its own entries, what it inherits
  // from the tree, and its rotation plus `turn` quarters; `cropBox`
  // ([x0, y0, x1, y1]) in place of its own crop box, when it was cropped.
  async page(pageNum, num, inherited, turn, cropBox = null) {
    const src = this.src;
    await src.need(pageNum);
    let o = src.object(pageNum);
    let ents = entries(o.b, o.s, o.e) ?? no("a page that is not a dictionary");
    let rotate = inherited.Rotate ? numberAt(inherited.Rotate, 0, inherited.Rotate.length) : 0;
    const rk = find(o.b, ents, "Rotate");
    if (rk >= 0) {
      const ref = refAt(o.b, ents[rk + 2], ents[rk + 3]);
      if (ref > 0) {
        await src.need(ref, pageNum);
        rotate = src.number(ref);
        o = src.object(pageNum);
        ents = entries(o.b, o.s, o.e);
      } else rotate = numberAt(o.b, ents[rk + 2], ents[rk + 3]);
    } else if (inherited.Rotate && Number.isNaN(rotate)) {
      const ref = refAt(inherited.Rotate, 0, inherited.Rotate.length);
      if (ref > 0) {
        await src.need(ref, pageNum);
        rotate = src.number(ref);
        o = src.object(pageNum);
        ents = entries(o.b, o.s, o.e);
      }
    }
    // As the engine reads it: whole quarter turns, the rest dropped.
    let quarter = Number.isFinite(rotate) ? Math.trunc(rotate / 90) % 4 : 0;
    quarter = (quarter + turn + 8) % 4;
    const b = o.b;
    const out = this.out;
    out.keepStart();
    this.begin(num);
    out.text("<< /Type /Page /Parent 2 0 R");
    // /B: article beads, which lead to other pages and threads.
    const shifted = this.shiftStructParents(b, ents);
    this.entriesBut(b, ents, ["Type", "Parent", "Rotate", "B", ...(cropBox ? ["CropBox"] : []), ...shifted.skip]);
    out.text(shifted.text);
    for (const key of ["Resources", "MediaBox", "CropBox"]) {
      if (find(b, ents, key) >= 0 || (key === "CropBox" && cropBox)) continue;
      const v = inherited[key];
      if (v) {
        out.text(` /${key} `);
        this.value(v, 0, v.length);
      } else if (key === "MediaBox") out.text(" /MediaBox [0 0 612 792]"); // the engine's default, US Letter
    }
    if (quarter) out.text(` /Rotate ${quarter * 90}`);
    if (cropBox) out.text(` /CropBox ${boxText(cropBox)}`);
    out.text(" >>\nendobj\n");
    out.keepEnd();
  }

  // Writes every object queued so far, and those they lead to.
  async drain(step) {
    const src = this.src;
    const out = this.out;
    let count = 0;
    while (this.queued) {
      const num = this.queue[--this.queued];
      if (!src.ready(num)) await src.need(num);
      let o = src.object(num);
      // Pages outside the tree, other trees and catalogs, the reader's own
      // streams: not the content of a page.
      if (typeIn(o.b, o.s, o.e, NOT_CONTENT)) o = NULL_OBJECT;
      let ents = o.data >= 0 ? entries(o.b, o.s, o.e) : null;
      const newNum = this.newNum[num];
      if (o.data < 0) {
        const keep = linkish(o.b, o.s, o.e);
        const packer = this.packer;
        let mark = null;
        if (packer) {
          mark = packer.start(newNum);
          this.out = packer.w;
        } else {
          if (keep) out.keepStart();
          this.begin(newNum);
        }
        try {
          const how = this.rewrite.get(num) ?? (this.structOffset ? NO_REWRITE : undefined);
          const dict = how ? dictAt(o.b, o.s, o.e) : null;
          if (dict) this.rewritten(o.b, dict, how);
          else this.value(o.b, o.s, o.e);
        } finally {
          this.out = out;
        }
        if (packer) {
          // What the structure step reads back is kept aside.
          if (keep && out.kept) this.offsets.set(newNum, out.kept.keepAside(latin1Bytes(`${newNum} 0 obj\n`), packer.w.since(mark)));
          packer.w.text("\n");
          if (packer.full) await packer.flush(this.next++);
        } else {
          out.text("\nendobj\n");
          if (keep) out.keepEnd();
        }
      } else {
        const lk = find(o.b, ents, "Length");
        let len = lk < 0 ? NaN : numberAt(o.b, ents[lk + 2], ents[lk + 3]);
        if (Number.isNaN(len) && lk >= 0) {
          const ref = refAt(o.b, ents[lk + 2], ents[lk + 3]);
          if (ref > 0) {
            if (!src.ready(ref)) {
              await src.need(ref, num);
              o = src.object(num);
              ents = entries(o.b, o.s, o.e);
            }
            len = src.number(ref);
          }
        }
        if (!(len >= 0)) no(`stream ${num} without a length`);
        const b = o.b;
        src.checkEnd(b, o.data, len);
        this.begin(newNum);
        out.text("<<");
        const shifted = this.shiftStructParents(b, ents);
        this.entriesBut(b, ents, ["Length", ...shifted.skip]);
        out.text(shifted.text);
        out.text(` /Length ${len} >>\nstream\n`);
        out.bytes(b, o.data, o.data + len);
        out.text("\nendstream\nendobj\n");
      }
      if ((++count & 255) === 0 || step.handedSince()) await step();
    }
  }
}

const NOT_CONTENT = ["Page", "Pages", "Catalog", "XRef", "ObjStm"];
const NO_SHIFT = { skip: [], text: "" };
const NO_REWRITE = {};

// Whether the structure step may read the object b[s, e) back: an array
// (a page's /Annots by reference), a link annotation or an action.
function linkish(b, s, e) {
  if (b[s] === LB) return true;
  if (b[s] !== LT || b[s + 1] !== LT) return false;
  if (valueStart(b, s, e, "S") >= 0) return true;
  const vs = valueStart(b, s, e, "Subtype");
  return vs >= 0 && b[vs] === SLASH && isName(b, vs, tokenEnd(b, vs + 1, e), "Link");
}

// The page count of a source the copy reads cleanly: no encryption, a
// table of objects that matches the file, a page tree it can walk. Throws
// CopyUnsupported otherwise. bytesOf(): the bytes, a fresh view each time.
export const plainPageCount = refusing(readPlainPageCount);
async function readPlainPageCount(bytesOf) {
  const src = new Source(bytesOf, 0);
  await src.open();
  await src.pageTree();
  return src.pages.length;
}

// ---- The document's own parts: form, labels, attachments, layers ----
// Read from each source's catalog after its pages are copied, with their
// references renumbered as the pages' are, and put together in the
// written catalog.

// Entries of a catalog kept as they are; in a merge, the first source's.
const CATALOG_AS_IS = ["Metadata", "ViewerPreferences", "PageMode", "PageLayout", "Lang", "OutputIntents"];
// Lists of the default layer configuration that a merge joins.
const OC_LISTS = ["ON", "OFF", "Order", "Locked", "RBGroups", "AS"];
const MAX_TREE = 64;

function dictAt(b, s, e) {
  s = ws(b, s, e);
  return b[s] === LT && b[s + 1] === LT ? entries(b, s, e) : null;
}

// Object `num`, made ready: {b, s, e, ents} (ents null unless a dictionary).
// A view is good until the next await.
async function load(src, num) {
  await src.need(num);
  const o = src.object(num);
  return { b: o.b, s: o.s, e: o.e, ents: dictAt(o.b, o.s, o.e) };
}

// The value of `key` in the dictionary `v` (fresh), followed if it is a
// reference; null when absent.
async function sub(src, v, key) {
  const k = v?.ents ? find(v.b, v.ents, key) : -1;
  if (k < 0) return null;
  const r = refAt(v.b, v.ents[k + 2], v.ents[k + 3]);
  if (r > 0) return r < src.cap ? load(src, r) : null;
  const s = v.ents[k + 2];
  const e = v.ents[k + 3];
  return { b: v.b, s, e, ents: dictAt(v.b, s, e) };
}

// The items of the array `v` (fresh) as [start, end, ...], or [].
const itemsOf = (v) => (v && v.b[ws(v.b, v.s, v.e)] === LB ? items(v.b, v.s, v.e) : []);

function refList(b, list) {
  const out = [];
  for (let j = 0; j < list.length; j += 2) {
    const r = refAt(b, list[j], list[j + 1]);
    if (r > 0) out.push(r);
  }
  return out;
}

// The annotations a page lists, by object number.
async function annotsOf(src, pageNum) {
  const page = await load(src, pageNum);
  const a = await sub(src, page, "Annots");
  return a ? refList(a.b, itemsOf(a)) : [];
}

// The value of `key` in the dictionary `v` (fresh) without waiting: {ref}
// to load, or {view} of a direct value; null when absent.
function lookup(v, key) {
  const k = v?.ents ? find(v.b, v.ents, key) : -1;
  if (k < 0) return null;
  const r = refAt(v.b, v.ents[k + 2], v.ents[k + 3]);
  if (r > 0) return { ref: r };
  const s = v.ents[k + 2];
  const e = v.ents[k + 3];
  return { view: { b: v.b, s, e, ents: dictAt(v.b, s, e) } };
}

// The leaves of a name or number tree: each(key (its source text), b, s, e)
// with the value at b[s, e), called while the view is fresh.
async function treeLeaves(src, node, listKey, each, depth = 0, seen = new Set()) {
  if (!node?.ents || depth > MAX_TREE) return;
  const leaves = (list) => {
    const it = itemsOf(list);
    for (let j = 0; j + 3 < it.length; j += 4) each(latin1(list.b, it[j], it[j + 1]), list.b, it[j + 2], it[j + 3]);
  };
  const list = lookup(node, listKey);
  const kidsAt = lookup(node, "Kids");
  let kids = kidsAt?.view ? refList(kidsAt.view.b, itemsOf(kidsAt.view)) : null;
  if (list?.view) leaves(list.view);
  else if (list?.ref < src.cap) leaves(await load(src, list.ref));
  if (kidsAt?.ref < src.cap) {
    const v = await load(src, kidsAt.ref);
    kids = refList(v.b, itemsOf(v));
  }
  for (const kid of kids ?? []) {
    if (seen.has(kid) || kid >= src.cap) continue;
    seen.add(kid);
    await treeLeaves(src, await load(src, kid), listKey, each, depth + 1, seen);
  }
}

// Decides, before the pages are copied, which form fields go with them: a
// field whose widgets were all on pages left out goes (references to it
// become null), a field keeping some loses the others from its /Kids; a
// field that never had a widget on a page stays. A top-level field whose
// name an earlier source of a merge took is renamed "name+1" (as qpdf
// does), its value kept. Returns the kept top-level fields, or null
// without a form.
async function planForm(src, copy, keptIndices, taken) {
  const form = await sub(src, await load(src, src.root), "AcroForm");
  if (!form?.ents) return null;
  const fields = await sub(src, form, "Fields");
  const tops = fields ? refList(fields.b, itemsOf(fields)) : [];
  const onKept = new Set();
  const onAny = new Set();
  for (let i = 0; i < src.pages.length; i++) {
    for (const n of await annotsOf(src, src.pages[i])) {
      onAny.add(n);
      if (keptIndices.has(i)) onKept.add(n);
    }
  }
  const verdict = new Map();
  const drop = (num) => {
    if (num < src.cap && !src.role[num]) src.role[num] = DROP;
  };
  const walk = async (num, depth) => {
    if (verdict.has(num)) return verdict.get(num);
    verdict.set(num, false);
    if (num >= src.cap || depth > MAX_TREE) return false;
    const node = await load(src, num);
    if (!node.ents) return drop(num), false;
    const kidsV = await sub(src, node, "Kids");
    const kids = kidsV ? refList(kidsV.b, itemsOf(kidsV)) : [];
    let kept;
    if (!kids.length) kept = onKept.has(num) || !onAny.has(num);
    else {
      let some = false;
      let all = true;
      for (const kid of kids) {
        const k = await walk(kid, depth + 1);
        some ||= k;
        all &&= k;
      }
      kept = some;
      if (some && !all) copy.rewrite.set(num, { ...copy.rewrite.get(num), kids: true });
    }
    if (!kept) drop(num);
    verdict.set(num, kept);
    return kept;
  };
  const kept = [];
  for (const top of tops) if (await walk(top, 0)) kept.push(top);
  const mine = new Set();
  for (const top of kept) {
    const node = await load(src, top);
    const k = node.ents ? find(node.b, node.ents, "T") : -1;
    if (k < 0 || node.b[node.ents[k + 2]] === SLASH) continue;
    const name = decodeString(latin1(node.b, node.ents[k + 2], node.ents[k + 3]));
    if (taken.has(name)) {
      let n = 1;
      while (taken.has(`${name}+${n}`) || mine.has(`${name}+${n}`)) n++;
      copy.rewrite.set(top, { ...copy.rewrite.get(top), title: textString(`${name}+${n}`) });
      mine.add(`${name}+${n}`);
    } else mine.add(name);
  }
  for (const name of mine) taken.add(name);
  return kept;
}

// What a source's catalog gives the written one, its references renumbered
// (the objects they lead to are queued on `copy`).
async function catalogParts(src, copy, form, { newMetadata = false } = {}) {
  const parts = { asIs: new Map(), form: null, layers: null, files: [], labels: null };
  const cat = await load(src, src.root);
  if (!cat.ents) return parts;
  for (const key of CATALOG_AS_IS) {
    // Metadata written afresh: the source's packet is not copied.
    if (key === "Metadata" && newMetadata) continue;
    const k = find(cat.b, cat.ents, key);
    if (k >= 0) parts.asIs.set(key, copy.valueText(cat.b, cat.ents[k + 2], cat.ents[k + 3]));
  }
  if (form) {
    const fields = form.map((n) => copy.map(n)).filter(Boolean);
    const f = { fields: fields.map((n) => `${n} 0 R`), keys: new Map(), fonts: new Map(), resources: new Map(), co: [] };
    let v = await sub(src, await load(src, src.root), "AcroForm");
    for (const key of ["DA", "Q", "NeedAppearances", "SigFlags"]) {
      const k = find(v.b, v.ents, key);
      if (k >= 0) f.keys.set(key, copy.valueText(v.b, v.ents[k + 2], v.ents[k + 3]));
    }
    const co = await sub(src, v, "CO");
    if (co) for (const r of refList(co.b, itemsOf(co))) if (src.role[r] !== DROP && copy.map(r)) f.co.push(`${copy.map(r)} 0 R`);
    v = await sub(src, await load(src, src.root), "AcroForm");
    const dr = await sub(src, v, "DR");
    if (dr?.ents) {
      for (let k = 0; k < dr.ents.length; k += 4) {
        const key = latin1(dr.b, dr.ents[k] + 1, dr.ents[k + 1]);
        if (key !== "Font") f.resources.set(key, copy.valueText(dr.b, dr.ents[k + 2], dr.ents[k + 3]));
      }
      const fonts = await sub(src, dr, "Font");
      if (fonts?.ents) {
        for (let k = 0; k < fonts.ents.length; k += 4) {
          f.fonts.set(latin1(fonts.b, fonts.ents[k] + 1, fonts.ents[k + 1]), copy.valueText(fonts.b, fonts.ents[k + 2], fonts.ents[k + 3]));
        }
      }
    }
    parts.form = f;
  }
  const oc = await sub(src, await load(src, src.root), "OCProperties");
  if (oc?.ents) {
    const layers = { ocgs: [], d: new Map(), lists: new Map() };
    const ocgs = await sub(src, oc, "OCGs");
    for (const r of ocgs ? refList(ocgs.b, itemsOf(ocgs)) : []) {
      const n = copy.map(r);
      if (n) layers.ocgs.push(`${n} 0 R`);
    }
    const d = await sub(src, await sub(src, await load(src, src.root), "OCProperties"), "D");
    if (d?.ents) {
      for (let k = 0; k < d.ents.length; k += 4) {
        const key = latin1(d.b, d.ents[k] + 1, d.ents[k + 1]);
        if (OC_LISTS.includes(key) && d.b[d.ents[k + 2]] === LB) {
          const it = items(d.b, d.ents[k + 2], d.ents[k + 3]);
          const list = [];
          for (let j = 0; j < it.length; j += 2) list.push(copy.valueText(d.b, it[j], it[j + 1]));
          layers.lists.set(key, list);
        } else layers.d.set(key, copy.valueText(d.b, d.ents[k + 2], d.ents[k + 3]));
      }
    }
    parts.layers = layers;
  }
  const files = await sub(src, await sub(src, await load(src, src.root), "Names"), "EmbeddedFiles");
  await treeLeaves(src, files, "Names", (key, b, s, e) => {
    if (key[0] === "(" || key[0] === "<") parts.files.push({ key: stringBytes(key), value: copy.valueText(b, s, e) });
  });
  const labels = await sub(src, await load(src, src.root), "PageLabels");
  if (labels?.ents) {
    const ranges = [];
    const pending = [];
    await treeLeaves(src, labels, "Nums", (key, b, s, e) => {
      if (!/^\d{1,9}$/.test(key)) return;
      const start = Number(key);
      const r = refAt(b, s, e);
      if (r > 0) pending.push([start, r]);
      else ranges.push({ start, ...labelStyle(b, dictAt(b, s, e)) });
    });
    for (const [start, r] of pending) {
      const v = await load(src, r);
      ranges.push({ start, ...labelStyle(v.b, v.ents) });
    }
    ranges.sort((a, b) => a.start - b.start);
    parts.labels = ranges;
  }
  return parts;
}

// A page label dictionary's style, prefix (its string's source) and first
// number.
function labelStyle(b, ents) {
  if (!ents) return { style: null, prefix: null, first: 1 };
  const get = (key) => {
    const k = find(b, ents, key);
    return k < 0 ? null : [ents[k + 2], ents[k + 3]];
  };
  const s = get("S");
  const p = get("P");
  const st = get("St");
  const first = st ? numberAt(b, st[0], st[1]) : 1;
  const prefix = p && (b[p[0]] === LP || b[p[0]] === LT) ? latin1(b, p[0], p[1]) : null;
  return { style: s ? nameAt(b, s[0], s[1]) : null, prefix, first: Number.isInteger(first) && first >= 1 ? first : 1 };
}

// The label a source page had: {style, prefix, n}; a page of a source
// without labels had its number.
function labelOf(ranges, index) {
  if (!ranges) return { style: "D", prefix: null, n: index + 1 };
  let r = null;
  for (const x of ranges) if (x.start <= index) r = x;
  if (!r) return { style: "D", prefix: null, n: index + 1 };
  return { style: r.style, prefix: r.prefix, n: r.first + index - r.start };
}

// The page label tree for the written pages, each showing the label it had
// (`labels`: per position, as labelOf gives it); a range starts wherever
// the numbering does not simply go on.
export function pageLabelNums(labels) {
  const out = [];
  labels.forEach((l, pos) => {
    const prev = labels[pos - 1];
    const goesOn = prev && prev.style === l.style && prev.prefix === l.prefix && (l.style === null || prev.n + 1 === l.n);
    if (goesOn) return;
    let d = "<<";
    if (l.style) d += ` /S /${l.style}`;
    if (l.prefix !== null) d += ` /P ${l.prefix}`;
    if (l.style && l.n !== 1) d += ` /St ${l.n}`;
    out.push(`${pos} ${d} >>`);
  });
  return out.join("\n");
}

// Decides, before the pages are copied, which elements of a source's
// structure tree go with them: an element stays when some of its content
// (marked content, annotations, elements under it) is on a kept page, and
// loses the items that are not; one without any content stays. The items
// kept are put in the order of the pages they are on in the result. References
// to the source's tree root go to the written one (`rootNum`). Returns
// {tops (the kept elements under the root), root (its object number)}, or
// null without a tree.
// The entries of a source's document information dictionary but /Title.
async function infoEntries(src, copy) {
  const out = new Map();
  if (!(src.info > 0 && src.info < src.cap)) return out;
  const v = await load(src, src.info);
  for (let k = 0; v.ents && k < v.ents.length; k += 4) {
    const key = latin1(v.b, v.ents[k] + 1, v.ents[k + 1]);
    if (key !== "Title") out.set(key, copy.valueText(v.b, v.ents[k + 2], v.ents[k + 3]));
  }
  return out;
}

// The decoded XMP packet a source's catalog points to, or null: one that
// is not a plain stream in the file, or not read (a filter other than
// Flate, a length that does not match), counts as none.
const MAX_XMP = 8 * 1024 * 1024;
async function metadataBytes(src) {
  try {
    const cat = await load(src, src.root);
    const k = cat.ents ? find(cat.b, cat.ents, "Metadata") : -1;
    const r = k < 0 ? -1 : refAt(cat.b, cat.ents[k + 2], cat.ents[k + 3]);
    if (!(r > 0 && r < src.cap) || src.kind[r] !== IN_FILE) return null;
    const o = src.at(r, src.loc[r]);
    const ents = entries(o.b, o.s, o.e);
    if (o.data < 0 || !ents) return null;
    const lk = find(o.b, ents, "Length");
    let len = lk < 0 ? NaN : numberAt(o.b, ents[lk + 2], ents[lk + 3]);
    if (Number.isNaN(len) && lk >= 0) {
      const lr = refAt(o.b, ents[lk + 2], ents[lk + 3]);
      if (lr > 0 && lr < src.cap && src.kind[lr] === IN_FILE) {
        const lo = src.at(lr, src.loc[lr]);
        len = numberAt(lo.b, lo.s, lo.e);
      }
    }
    if (!(len >= 0 && len <= MAX_XMP)) return null;
    src.checkEnd(o.b, o.data, len);
    return await decodeStream(o.b, ents, o.data, o.data + len, MAX_XMP);
  } catch (e) {
    if (e instanceof CopyUnsupported || e instanceof PdfSyntaxError) return null;
    throw e;
  }
}

// A source's XMP packet (see metadataBytes), for a document the engine
// writes. bytesOf() as for plainPageCount.
export const sourceMetadata = refusing(async (bytesOf) => {
  const src = new Source(bytesOf);
  await src.open();
  return metadataBytes(src);
});

async function hasStructure(src) {
  const cat = await load(src, src.root);
  const k = cat.ents ? find(cat.b, cat.ents, "StructTreeRoot") : -1;
  return k >= 0 && refAt(cat.b, cat.ents[k + 2], cat.ents[k + 3]) > 0;
}

async function planStructure(src, copy, firstPos, rootNum) {
  const cat = await load(src, src.root);
  const k = cat.ents ? find(cat.b, cat.ents, "StructTreeRoot") : -1;
  const root = k < 0 ? -1 : refAt(cat.b, cat.ents[k + 2], cat.ents[k + 3]);
  if (!(root > 0 && root < src.cap)) return null;
  // Where content on page `pg` lands: its first place in the result, -1
  // for content of no known page (kept), null for a page left out.
  const placeOf = (pg) => (!pg ? -1 : firstPos.has(pg) ? firstPos.get(pg) : null);
  // The items of a /K value at b[s, e) in brief, read while fresh:
  // {mcid} (marked content of the element's page), {pg} (a content
  // dictionary and its page), {ref}.
  const describe = (b, s, e) => {
    const it = b[ws(b, s, e)] === LB ? items(b, s, e) : [s, e];
    const out = [];
    for (let j = 0; j < it.length; j += 2) {
      const r = refAt(b, it[j], it[j + 1]);
      if (r > 0) out.push({ ref: r });
      else {
        const d = dictAt(b, it[j], it[j + 1]);
        if (d) {
          const pk = find(b, d, "Pg");
          out.push({ pg: pk < 0 ? 0 : refAt(b, d[pk + 2], d[pk + 3]), content: true });
        } else out.push({ mcid: true });
      }
    }
    return { array: b[ws(b, s, e)] === LB, items: out };
  };
  // Items kept, in the order of the pages they are on in the result (an
  // item of no known page stays after the one before it): their indexes.
  const ordered = (places) => {
    let key = -1;
    const kept = [];
    places.forEach((place, i) => {
      if (place === null) return;
      if (place >= 0) key = place;
      kept.push([key, i]);
    });
    return kept.sort((a, b) => a[0] - b[0] || a[1] - b[1]).map(([, i]) => i);
  };
  const verdict = new Map();
  let count = 0;
  const drop = (num) => {
    if (num < src.cap && !src.role[num]) src.role[num] = DROP;
  };
  const decided = (num, place) => {
    if (place === null) drop(num);
    verdict.set(num, place);
    return place;
  };
  // Where element (or content dictionary) `num` lands, as placeOf says.
  const element = async (num, pg, depth) => {
    if (verdict.has(num)) return verdict.get(num);
    verdict.set(num, null);
    if (num >= src.cap || depth > 256 || ++count > 1_000_000) return null;
    const o = await load(src, num);
    if (!o.ents) return decided(num, null);
    // A content dictionary by reference (marked content or an object).
    const t = typeOf(o.b, o.ents);
    if (t === "MCR" || t === "OBJR") {
      const pk = find(o.b, o.ents, "Pg");
      return decided(num, placeOf(pk < 0 ? pg : refAt(o.b, o.ents[pk + 2], o.ents[pk + 3])));
    }
    const pk = find(o.b, o.ents, "Pg");
    if (pk >= 0) pg = refAt(o.b, o.ents[pk + 2], o.ents[pk + 3]);
    const kk = find(o.b, o.ents, "K");
    if (kk < 0) return decided(num, placeOf(pg));
    const content = describe(o.b, o.ents[kk + 2], o.ents[kk + 3]);
    const places = [];
    for (const item of content.items) {
      if (item.ref) places.push(await element(item.ref, pg, depth + 1));
      else places.push(placeOf(item.content ? item.pg || pg : pg));
    }
    const order = ordered(places);
    if (places.length && !order.length) return decided(num, null);
    if (content.array && (order.length < places.length || order.some((i, n) => i !== n))) {
      copy.rewrite.set(num, { ...copy.rewrite.get(num), order });
    }
    let first = -1;
    for (const i of order) if (places[i] >= 0 && (first < 0 || places[i] < first)) first = places[i];
    return decided(num, first);
  };
  const r = await load(src, root);
  const kk = r.ents ? find(r.b, r.ents, "K") : -1;
  const tops = [];
  if (kk >= 0) {
    const content = describe(r.b, r.ents[kk + 2], r.ents[kk + 3]);
    const refs = content.items.filter((item) => item.ref).map((item) => item.ref);
    const places = [];
    for (const ref of refs) places.push(await element(ref, 0, 0));
    for (const i of ordered(places)) tops.push(refs[i]);
  }
  copy.newNum[root] = rootNum;
  src.role[root] ||= NODE;
  return { tops, root };
}

// What a source's structure tree gives the written one: its kept elements,
// its parent tree's entries that still lead somewhere (keys moved by
// `offset`), its role and class maps, and where its keys end.
async function structureParts(src, copy, plan, offset) {
  const tops = plan.tops.map((n) => copy.map(n)).filter(Boolean);
  const parts = { tops: tops.map((n) => `${n} 0 R`), nums: [], roles: new Map(), classes: new Map(), end: offset, mark: null };
  const root = await load(src, plan.root);
  for (const [key, into] of [["RoleMap", parts.roles], ["ClassMap", parts.classes]]) {
    const v = await sub(src, await load(src, plan.root), key);
    if (v?.ents) for (let k = 0; k < v.ents.length; k += 4) into.set(latin1(v.b, v.ents[k] + 1, v.ents[k + 1]), copy.valueText(v.b, v.ents[k + 2], v.ents[k + 3]));
  }
  let last = -1;
  const pending = [];
  const leaf = (key, b, s, e) => {
    const n = Number(key);
    last = Math.max(last, n);
    const r = refAt(b, s, e);
    const it = b[ws(b, s, e)] === LB ? items(b, s, e) : r > 0 ? [s, e] : [];
    // An element by itself (an annotation's entry) or a list of them (a
    // page's): kept while one of them is.
    const refs = refList(b, it);
    if (refs.some((x) => x < src.cap && src.role[x] !== DROP && src.kind[x] !== 0)) parts.nums.push([n + offset, copy.valueText(b, s, e)]);
    else if (r > 0 && !refs.length) pending.push([n, r]);
  };
  const tree = await sub(src, root.ents ? root : null, "ParentTree");
  await treeLeaves(src, tree, "Nums", (key, b, s, e) => {
    if (/^\d{1,9}$/.test(key)) leaf(key, b, s, e);
  });
  for (const [n, r] of pending) {
    const v = await load(src, r);
    const refs = v.b[ws(v.b, v.s, v.e)] === LB ? refList(v.b, items(v.b, v.s, v.e)) : [];
    if (refs.some((x) => x < src.cap && src.role[x] !== DROP)) parts.nums.push([n + offset, `${copy.map(r)} 0 R`]);
  }
  const again = await load(src, plan.root);
  const nk = again.ents ? find(again.b, again.ents, "ParentTreeNextKey") : -1;
  const next = nk >= 0 ? numberAt(again.b, again.ents[nk + 2], again.ents[nk + 3]) : NaN;
  parts.end = offset + Math.max(last + 1, Number.isInteger(next) ? next : 0);
  const cat = await load(src, src.root);
  const mk = cat.ents ? find(cat.b, cat.ents, "MarkInfo") : -1;
  if (mk >= 0) parts.mark = copy.valueText(cat.b, cat.ents[mk + 2], cat.ents[mk + 3]);
  return parts;
}

// The written structure tree's root (object `rootNum`) and the catalog's
// entries for it, from each source's structureParts.
function structureEntries(all, rootNum, put, putAt) {
  const nums = all.flatMap((p) => p.nums).sort((a, b) => a[0] - b[0]);
  const tree = put(`<< /Nums [${nums.map(([n, v]) => `${n} ${v}`).join("\n")}] >>`);
  const roles = new Map();
  const classes = new Map();
  for (const p of all) {
    for (const [k, v] of p.roles) if (!roles.has(k)) roles.set(k, v);
    for (const [k, v] of p.classes) if (!classes.has(k)) classes.set(k, v);
  }
  const dict = (m) => `<<${[...m].map(([k, v]) => ` /${k} ${v}`).join("")} >>`;
  let body = `<< /Type /StructTreeRoot /K [${all.flatMap((p) => p.tops).join(" ")}] /ParentTree ${tree} 0 R`;
  body += ` /ParentTreeNextKey ${Math.max(0, ...all.map((p) => p.end))}`;
  if (roles.size) body += ` /RoleMap ${dict(roles)}`;
  if (classes.size) body += ` /ClassMap ${dict(classes)}`;
  putAt(rootNum, `${body} >>`);
  return [`/StructTreeRoot ${rootNum} 0 R`, `/MarkInfo ${all.find((p) => p.mark)?.mark ?? "<< /Marked true >>"}`];
}

// The catalog's entries for what the sources gave (catalogParts, in the
// order of their first pages) and the written pages (`labels` per
// position, or null when no source had labels). `put(body)` writes an
// object and returns its number.
function catalogEntries(all, labels, put) {
  const out = [];
  for (const key of CATALOG_AS_IS) {
    const first = all.find((p) => p.asIs.has(key));
    if (first) out.push(`/${key} ${first.asIs.get(key)}`);
  }
  const forms = all.map((p) => p.form).filter(Boolean);
  if (forms.length) {
    const d = ["/Fields [" + forms.flatMap((f) => f.fields).join(" ") + "]"];
    for (const key of ["DA", "Q"]) {
      const f = forms.find((x) => x.keys.has(key));
      if (f) d.push(`/${key} ${f.keys.get(key)}`);
    }
    if (forms.some((f) => /true/.test(f.keys.get("NeedAppearances") ?? ""))) d.push("/NeedAppearances true");
    const sig = forms.reduce((v, f) => v | (Number(f.keys.get("SigFlags")) || 0), 0);
    if (sig) d.push(`/SigFlags ${sig}`);
    const co = forms.flatMap((f) => f.co);
    if (co.length) d.push(`/CO [${co.join(" ")}]`);
    const fonts = new Map();
    const resources = new Map();
    for (const f of forms) {
      for (const [k, v] of f.fonts) if (!fonts.has(k)) fonts.set(k, v);
      for (const [k, v] of f.resources) if (!resources.has(k)) resources.set(k, v);
    }
    if (fonts.size || resources.size) {
      let dr = "<<";
      for (const [k, v] of resources) dr += ` /${k} ${v}`;
      if (fonts.size) dr += ` /Font << ${[...fonts].map(([k, v]) => `/${k} ${v}`).join(" ")} >>`;
      d.push(`/DR ${dr} >>`);
    }
    out.push(`/AcroForm ${put(`<< ${d.join(" ")} >>`)} 0 R`);
  }
  const layers = all.map((p) => p.layers).filter(Boolean);
  if (layers.length) {
    const d = new Map();
    for (const l of layers) for (const [k, v] of l.d) if (!d.has(k)) d.set(k, v);
    const parts = [...d].map(([k, v]) => `/${k} ${v}`);
    for (const key of OC_LISTS) {
      const list = layers.flatMap((l) => l.lists.get(key) ?? []);
      if (list.length || layers.some((l) => l.lists.has(key))) parts.push(`/${key} [${list.join(" ")}]`);
    }
    const ocgs = layers.flatMap((l) => l.ocgs).join(" ");
    out.push(`/OCProperties ${put(`<< /OCGs [${ocgs}] /D << ${parts.join(" ")} >> >>`)} 0 R`);
  }
  const files = all.flatMap((p) => p.files);
  if (files.length) {
    // Names sorted by their bytes, as a name tree wants them; one that an
    // earlier source took gets a number.
    const seen = new Set();
    const leaves = [];
    for (const f of files) {
      let key = f.key;
      for (let n = 2; seen.has(key); n++) key = `${f.key} (${n})`;
      seen.add(key);
      leaves.push([key, f.value]);
    }
    leaves.sort((a, b) => (a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0));
    const tree = put(`<< /Names [${leaves.map(([k, v]) => `${byteString(k)} ${v}`).join("\n")}] >>`);
    out.push(`/Names << /EmbeddedFiles ${tree} 0 R >>`);
  }
  if (labels) out.push(`/PageLabels ${put(`<< /Nums [${pageLabelNums(labels)}] >>`)} 0 R`);
  return out;
}

// Every named destination of a source that goes to one of its pages, from
// its name tree and its older /Dests dictionary (the tree's meaning first):
// Map name (its bytes, one per character) -> {page (0-based), view
// ({kind, params}, params null where absent)}. bytesOf() as for
// plainPageCount. Throws CopyUnsupported for a source the copy cannot read.
export const namedDests = refusing(readNamedDests);
async function readNamedDests(bytesOf) {
  const src = new Source(bytesOf);
  await src.open();
  await src.pageTree();
  const index = new Map(src.pages.map((num, i) => [num, i]));
  const out = new Map();
  const pending = [];
  // The value at b[s, e): a destination array, or a dictionary with one
  // under /D; either may be a reference.
  const take = (name, b, s, e, depth = 0) => {
    if (out.has(name)) return;
    const r = refAt(b, s, e);
    if (r > 0) {
      if (depth < 2 && r < src.cap) pending.push([name, r, depth + 1]);
      return;
    }
    const ents = dictAt(b, s, e);
    if (ents) {
      const k = find(b, ents, "D");
      if (k >= 0) take(name, b, ents[k + 2], ents[k + 3], depth);
      return;
    }
    const d = destOf(b, s, e, index);
    if (d) out.set(name, d);
  };
  const tree = await sub(src, await sub(src, await load(src, src.root), "Names"), "Dests");
  await treeLeaves(src, tree, "Names", (key, b, s, e) => {
    if (key[0] === "(" || key[0] === "<") take(stringBytes(key), b, s, e);
  });
  const old = await sub(src, await load(src, src.root), "Dests");
  if (old?.ents) {
    for (let k = 0; k < old.ents.length; k += 4) take(latin1(old.b, old.ents[k] + 1, old.ents[k + 1]), old.b, old.ents[k + 2], old.ents[k + 3]);
  }
  while (pending.length) {
    const [name, r, depth] = pending.shift();
    const v = await load(src, r);
    take(name, v.b, v.s, v.e, depth);
  }
  return out;
}

// The actions of the bookmarks that open another file (GoToR), in the
// order the engine reads the outline (each entry, then those under it):
// [{file, dest, newWindow}] as their source text, null for one whose
// values lead to other objects. bytesOf() as for plainPageCount.
export const remoteBookmarks = refusing(readRemoteBookmarks);
async function readRemoteBookmarks(bytesOf) {
  const src = new Source(bytesOf);
  await src.open();
  const out = [];
  const seen = new Set();
  const plainText = (v) => {
    if (!v) return null;
    const t = latin1(v.b, v.s, v.e);
    return /\bR\b/.test(t.replace(/\((?:\\.|[^\\)])*\)|<[^<>]*>/g, "")) ? null : t;
  };
  const walk = async (num, depth) => {
    while (num > 0 && num < src.cap && !seen.has(num) && depth < 64) {
      seen.add(num);
      const item = await load(src, num);
      const first = lookup(item, "First");
      const next = lookup(item, "Next");
      const a = await sub(src, item, "A");
      const sk = a?.ents ? find(a.b, a.ents, "S") : -1;
      if (sk >= 0 && nameAt(a.b, a.ents[sk + 2], a.ents[sk + 3]) === "GoToR") {
        const file = plainText(await sub(src, a, "F"));
        const dest = plainText(await sub(src, await reload(src, num), "D"));
        const again = await reload(src, num);
        const nk = find(again.b, again.ents, "NewWindow");
        const newWindow = nk < 0 ? null : latin1(again.b, again.ents[nk + 2], again.ents[nk + 3]);
        out.push(file && dest ? { file, dest, newWindow } : null);
      }
      if (first?.ref) await walk(first.ref, depth + 1);
      num = next?.ref ?? 0;
    }
  };
  const cat = await load(src, src.root);
  const outlines = await sub(src, cat, "Outlines");
  const top = outlines ? lookup(outlines, "First") : null;
  if (top?.ref) await walk(top.ref, 0);
  return out;
}

// The action of outline item `num`, read again (after a wait a view may
// be stale).
async function reload(src, num) {
  const item = await load(src, num);
  return sub(src, item, "A");
}

const VIEW_KINDS = ["XYZ", "Fit", "FitH", "FitV", "FitR", "FitB", "FitBH", "FitBV"];

// {page, view} of the destination array at b[s, e) when it goes to a page
// of `index` (page object number -> 0-based page), else null.
function destOf(b, s, e, index) {
  const it = b[ws(b, s, e)] === LB ? items(b, s, e) : null;
  if (!it || it.length < 2) return null;
  const page = index.get(refAt(b, it[0], it[1]));
  if (page === undefined) return null;
  const kind = it.length >= 4 ? nameAt(b, it[2], it[3]) : "Fit";
  if (!VIEW_KINDS.includes(kind)) return { page, view: null };
  const params = [];
  for (let j = 4; j < it.length; j += 2) {
    const v = numberAt(b, it[j], it[j + 1]);
    params.push(Number.isFinite(v) ? v : null);
  }
  return { page, view: { kind, params } };
}

// Where an encrypted file keeps its encryption dictionary: {b (the file's
// bytes), s, e (the dictionary), num, gen (0, 0 when it is written in the
// trailer), trailer: {s, e, stream} (the newest), xrefAt}; null for a file
// without one. Throws CopyUnsupported for a file whose table of objects
// does not read.
export const encryptionOf = refusing(readEncryptionOf);
async function readEncryptionOf(bytesOf) {
  const src = new Source(bytesOf, 0, { encrypted: true });
  await src.open();
  const newest = src.trailers[0];
  const enc = src.trailers.find((t) => t.encrypt)?.encrypt;
  if (!enc) return null;
  const b = src.bytes();
  const tail = latin1(b, Math.max(0, b.length - 1024), b.length);
  const xrefAt = Number(/startxref\s+(\d+)\s*(%%EOF\s*)?$/.exec(tail)?.[1] ?? NaN);
  if (!(xrefAt >= 0)) no("no startxref");
  if (!enc.ref) return { b, s: enc.s, e: enc.e, num: 0, gen: 0, trailer: newest, xrefAt };
  if (!(enc.ref < src.cap) || src.kind[enc.ref] !== IN_FILE) no("encryption dictionary not in the file");
  const o = src.at(enc.ref, src.loc[enc.ref]);
  let i = ws(b, src.loc[enc.ref], b.length);
  while (isDigit(b[i])) i++;
  i = ws(b, i, b.length);
  let gen = 0;
  for (; isDigit(b[i]); i++) gen = gen * 10 + b[i] - 48;
  return { b, s: o.s, e: o.e, num: enc.ref, gen, trailer: newest, xrefAt };
}

// The entries of the dictionary at b[s, e): Map key -> [start, end] of
// each value; null when it is not one.
export const dictionaryAt = refusing(readDictionaryAt);
function readDictionaryAt(b, s, e) {
  const ents = entries(b, s, e);
  if (!ents) return null;
  const out = new Map();
  for (let k = 0; k < ents.length; k += 4) out.set(latin1(b, ents[k] + 1, ents[k + 1]), [ents[k + 2], ents[k + 3]]);
  return out;
}

// Gathers objects that are not streams into object streams, as most
// sources have them: written plainly they take about twice the room, and
// their table entries 20 bytes each.
class Packer {
  constructor(out, offsets) {
    this.out = out;
    this.offsets = offsets;
    this.w = new Writer(65536);
    this.nums = [];
    this.offs = [];
    this.where = new Map(); // object number -> [object stream, index]
  }

  // Starts object `num`; returns a mark for since().
  start(num) {
    this.nums.push(num);
    this.offs.push(this.w.pos);
    return this.w.mark();
  }

  get full() {
    return this.nums.length >= 200 || this.w.pos >= 256 * 1024;
  }

  // Writes the objects gathered as object stream `num`.
  async flush(num) {
    const nums = this.nums;
    const data = this.w.finish();
    const header = nums.map((n, i) => `${n} ${this.offs[i]}`).join(" ") + "\n";
    const all = new Uint8Array(header.length + data.reduce((n, p) => n + p.length, 0));
    for (let i = 0; i < header.length; i++) all[i] = header.charCodeAt(i);
    let at = header.length;
    for (const p of data) {
      all.set(p, at);
      at += p.length;
    }
    this.w = new Writer(65536);
    this.nums = [];
    this.offs = [];
    const packed = await deflate(all);
    this.offsets.set(num, this.out.pos);
    const filter = packed ? " /Filter /FlateDecode" : "";
    const body = packed ?? all;
    this.out.text(`${num} 0 obj\n<< /Type /ObjStm /N ${nums.length} /First ${header.length}${filter} /Length ${body.length} >>\nstream\n`);
    this.out.bytes(body, 0, body.length);
    this.out.text("\nendstream\nendobj\n");
    nums.forEach((n, i) => this.where.set(n, [num, i]));
  }
}

// Object offsets by number, growing.
class Offsets {
  constructor() {
    this.a = new Float64Array(4096).fill(-1);
  }
  set(num, pos) {
    if (num >= this.a.length) {
      const a = new Float64Array(Math.max(num + 1, this.a.length * 2)).fill(-1);
      a.set(this.a);
      this.a = a;
    }
    this.a[num] = pos;
  }
}

// A rectangle as a PDF array.
const boxText = (box) => `[${box.map((v) => decimal(v)).join(" ")}]`;

// The object number of the page at `pos` in a document copyPages wrote.
export const copiedPageNum = (pos) => 3 + pos;

// Writes the document of `pages` ([{src, index, rotation, cropBox}],
// rotation in degrees added to the page's own, cropBox the crop box that
// replaces the page's when it was cropped; {src: null, blank: [w, h]} for a
// blank page) and returns it as pieces of `pieceSize` bytes.
// bytesOf(src): the source's bytes, a fresh view each time it is asked;
// pageCounts: Map src -> the engine's page count, which the copy must find;
// onStep(done, total): progress in pages, between steps, at most every
// `stepMs`; it may return a promise and may throw to stop. streamCache: the
// bytes of decoded object streams kept for reuse. sink(piece): takes each
// piece as it is full (none are returned then); layout: an object filled
// with what the structure step needs to read the document without its
// bytes (see WrittenPdf). info: the document's properties as the user set
// them ({title, author, subject, keywords}), written into its information
// dictionary and its XMP packet (the first source's, with them changed) as
// of `now`; null keeps the first source's but its title, which is `title`.
export const copyPages = refusing(writeCopy);
async function writeCopy({
  bytesOf,
  pages,
  pageCounts = new Map(),
  title = "",
  onStep = () => {},
  stepMs = 100,
  pieceSize = 4 * 1024 * 1024,
  streamCache = STREAM_CACHE,
  sink = null,
  layout = null,
  objectStreams = true,
  info = null,
  now: date = new Date(),
}) {
  const bySource = new Map();
  pages.forEach((p, pos) => {
    if (!p.src) return;
    if (!bySource.has(p.src)) bySource.set(p.src, []);
    bySource.get(p.src).push(pos);
  });
  const kept = layout ? new KeptObjects() : null;
  const out = new Writer(pieceSize, sink, kept);
  const offsets = new Offsets();
  const packer = objectStreams ? new Packer(out, offsets) : null;
  let version = "1.7";
  for (const src of bySource.keys()) {
    const head = latin1(bytesOf(src), 0, 16);
    const m = /^%PDF-2\.(\d)/.exec(head);
    if (m) version = `2.${m[1]}`;
  }
  out.text(`%PDF-${version}\n%\xE2\xE3\xCF\xD3\n`);
  // 1: catalog, 2: page tree, then the pages in order; the objects they use
  // follow.
  let next = copiedPageNum(pages.length);
  let done = 0;
  let last = now();
  let current = null;
  let handedAtStep = 0;
  // A step is also due after each piece handed on: whoever takes them may
  // hold the writing back, and a page of large images fills many pieces in
  // no time.
  const step = async (force = false) => {
    if (!force && !step.handedSince() && now() - last < stepMs) return;
    await onStep(done, pages.length);
    handedAtStep = out.handed;
    last = now();
    current?.forget();
  };
  step.handedSince = () => out.handed !== handedAtStep;
  // What each source's catalog gives the written one, in the order of their
  // first pages; the form field names taken so far; each page's label.
  const sourceParts = [];
  const fieldNames = new Set();
  const labels = pages.map((_, pos) => ({ style: "D", prefix: null, n: pos + 1 }));
  let anyLabels = false;
  // The written structure tree: its root's number (0 until a source has
  // one), each source's part, and where the keys of its parent tree end.
  let structRoot = 0;
  const structParts = [];
  let structEnd = 0;
  let docInfo = new Map();
  let oldXmp = null;
  for (const [id, positions] of bySource) {
    const src = new Source(() => bytesOf(id), streamCache);
    current = src;
    await src.open();
    await src.pageTree();
    const expected = pageCounts.get(id);
    if (expected !== undefined && expected !== src.pages.length) no(`${src.pages.length} pages found, the engine reads ${expected}`);
    const copy = new SourceCopy(src, out, offsets, next);
    copy.packer = packer;
    for (const pos of positions) {
      const index = pages[pos].index;
      if (!(index >= 0 && index < src.pages.length)) no(`no page ${index}`);
      const num = src.pages[index];
      // Links to a page kept twice go to its first place.
      if (!copy.newNum[num]) copy.newNum[num] = copiedPageNum(pos);
    }
    const keptIndices = new Set(positions.map((pos) => pages[pos].index));
    const form = await planForm(src, copy, keptIndices, fieldNames);
    structRoot ||= (await hasStructure(src)) ? copy.next++ : 0;
    const firstPos = new Map();
    for (const pos of positions) if (!firstPos.has(src.pages[pages[pos].index])) firstPos.set(src.pages[pages[pos].index], pos);
    const structure = structRoot ? await planStructure(src, copy, firstPos, structRoot) : null;
    copy.structOffset = structure ? structEnd : 0;
    for (const pos of positions) {
      const index = pages[pos].index;
      const turn = Math.round((pages[pos].rotation || 0) / 90) % 4;
      await copy.page(src.pages[index], copiedPageNum(pos), src.inherited[index], turn, pages[pos].cropBox ?? null);
      await copy.drain(step);
      done++;
      await step();
    }
    const parts = await catalogParts(src, copy, form, { newMetadata: info !== null });
    // The document information of the first source, but its title.
    if (!sourceParts.length) docInfo = await infoEntries(src, copy);
    if (!sourceParts.length && info) oldXmp = await metadataBytes(src);
    if (structure) {
      const st = await structureParts(src, copy, structure, structEnd);
      structEnd = st.end;
      structParts.push(st);
    }
    await copy.drain(step);
    if (packer?.nums.length) await packer.flush(copy.next++);
    sourceParts.push(parts);
    for (const pos of positions) labels[pos] = labelOf(parts.labels, pages[pos].index);
    anyLabels ||= parts.labels !== null;
    next = copy.next;
    current = null;
    await step(true);
  }
  pages.forEach((p, pos) => {
    if (p.src) return;
    const [w, h] = p.blank ?? [595.28, 841.89];
    const turn = (((Math.round((p.rotation || 0) / 90) % 4) + 4) % 4) * 90;
    offsets.set(copiedPageNum(pos), out.pos);
    out.text(`${copiedPageNum(pos)} 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ${decimal(w)} ${decimal(h)}] /Resources << >>`);
    out.text(`${turn ? ` /Rotate ${turn}` : ""}${p.cropBox ? ` /CropBox ${boxText(p.cropBox)}` : ""} >>\nendobj\n`);
  });
  offsets.set(2, out.pos);
  out.text(`2 0 obj\n<< /Type /Pages /Count ${pages.length} /Kids [`);
  for (let pos = 0; pos < pages.length; pos++) out.text(`${pos % 16 ? " " : "\n"}${copiedPageNum(pos)} 0 R`);
  out.text("\n] >>\nendobj\n");
  const put = (body) => {
    const num = next++;
    offsets.set(num, out.pos);
    out.text(`${num} 0 obj\n${body}\nendobj\n`);
    return num;
  };
  const putAt = (num, body) => {
    offsets.set(num, out.pos);
    out.text(`${num} 0 obj\n${body}\nendobj\n`);
  };
  const own = catalogEntries(sourceParts, anyLabels ? labels : null, put);
  if (structRoot) own.push(...structureEntries(structParts, structRoot, put, putAt));
  if (info) {
    // Left uncompressed, as XMP is, so that tools that do not read PDF find it.
    const xmp = updateXmp(oldXmp, info, date);
    const num = next++;
    offsets.set(num, out.pos);
    out.text(`${num} 0 obj\n<< /Type /Metadata /Subtype /XML /Length ${xmp.length} >>\nstream\n`);
    out.bytes(xmp, 0, xmp.length);
    out.text("\nendstream\nendobj\n");
    own.push(`/Metadata ${num} 0 R`);
    docInfo = editedInfo(docInfo, info, date);
    title = "";
  }
  out.keepStart();
  offsets.set(1, out.pos);
  out.text(`1 0 obj\n<< /Type /Catalog /Pages 2 0 R${own.map((e) => `\n${e}`).join("")} >>\nendobj\n`);
  out.keepEnd();
  let infoRef = "";
  if (title || docInfo.size) {
    const entries = [...(title ? [["Title", textString(title)]] : []), ...docInfo].map(([k, v]) => `/${k} ${v}`);
    infoRef = ` /Info ${put(`<< ${entries.join(" ")} >>`)} 0 R`;
  }
  const id = Array.from(crypto.getRandomValues(new Uint8Array(16)), (x) => x.toString(16).padStart(2, "0")).join("");
  let trailer;
  let xrefAt;
  if (packer) {
    // A cross-reference stream: objects in object streams need one.
    const num = next++;
    xrefAt = out.pos;
    offsets.set(num, xrefAt);
    trailer = `<< /Size ${next} /Root 1 0 R${infoRef} /ID [<${id}> <${id}>] >>`;
    const rows = new Uint8Array(next * 7);
    for (let n = 0; n < next; n++) {
      const at = packer.where.get(n);
      const v = at ? at[0] : offsets.a[n];
      if (n === 0) {
        rows[6] = 255;
        rows[5] = 255;
        continue;
      }
      if (!(v >= 0)) throw new Error(`object ${n} was not written`);
      rows[n * 7] = at ? 2 : 1;
      for (let b = 0; b < 4; b++) rows[n * 7 + 1 + b] = Math.floor(v / 256 ** (3 - b)) % 256;
      const k = at ? at[1] : 0;
      rows[n * 7 + 5] = k >> 8;
      rows[n * 7 + 6] = k & 255;
    }
    if (next >= 2 ** 32 || out.pos >= 2 ** 32) throw new Error("document too large for its cross-reference stream");
    const data = (await deflate(rows)) ?? rows;
    const filter = data === rows ? "" : " /Filter /FlateDecode";
    out.text(`${num} 0 obj\n<< /Type /XRef /Size ${next} /W [1 4 2] /Root 1 0 R${infoRef} /ID [<${id}> <${id}>]${filter} /Length ${data.length} >>\nstream\n`);
    out.bytes(data, 0, data.length);
    out.text(`\nendstream\nendobj\nstartxref\n${xrefAt}\n%%EOF\n`);
  } else {
    // The classic table, 20 bytes an entry.
    xrefAt = out.pos;
    out.text(`xref\n0 ${next}\n0000000000 65535 f\r\n`);
    const line = new Uint8Array(20 * 512);
    let fill = 0;
    for (let n = 1; n < next; n++) {
      let v = offsets.a[n];
      if (!(v >= 0)) throw new Error(`object ${n} was not written`);
      for (let k = 9; k >= 0; k--) {
        line[fill + k] = 48 + (v % 10);
        v = Math.floor(v / 10);
      }
      line.set(ENTRY_TAIL, fill + 10);
      fill += 20;
      if (fill === line.length || n === next - 1) {
        out.bytes(line, 0, fill);
        fill = 0;
      }
    }
    trailer = `<< /Size ${next} /Root 1 0 R${infoRef} /ID [<${id}> <${id}>] >>`;
    out.text(`trailer\n${trailer}\nstartxref\n${xrefAt}\n%%EOF\n`);
  }
  await onStep(pages.length, pages.length);
  const pieces = out.finish();
  if (layout) Object.assign(layout, { kept, offsets: offsets.a, size: next, xrefAt, trailer });
  return pieces;
}

const ENTRY_TAIL = new TextEncoder().encode(" 00000 n\r\n");
