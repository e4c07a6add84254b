// Adds what a page copy leaves out to the document it wrote: the bookmarks,
// the named destinations and the links whose targets it dropped. They go in
// an incremental update appended to the file, so the bytes written are
// never parsed more than their catalog, page tree and the annotations being
// mended. Pure module (no DOM, no engine): Node tests run it.
//
// The engine's import writes a classic cross-reference table and no object
// streams, which is all the reader below handles; the copy (pdfcopy.js)
// writes object streams and keeps copies of the objects read here (the
// layout), so that its document is not parsed back.

import { CLASS, LP, SLASH, LT, LB, RB, isDigit, latin1, latin1Bytes, isName, deflate } from "./pdfbytes.js";
import { PdfSyntaxError, ws, valueEnd, valueStart as dictValueStart, parseValue, parsePdfValue, decodeString } from "./pdfsyntax.js";

export { parsePdfValue, decodeString };

const skip = (b, i) => ws(b, i, b.length);

// Random access over the document as a list of byte chunks.
export class ChunkReader {
  constructor(chunks) {
    this.chunks = chunks;
    this.starts = [];
    let at = 0;
    for (const c of chunks) {
      this.starts.push(at);
      at += c.length;
    }
    this.length = at;
  }

  // Bytes [from, to) as a Latin-1 string.
  text(from, to) {
    return latin1(this.bytes(from, to), 0, Math.max(0, Math.min(to, this.length) - from));
  }

  // Copies bytes from `from` into `into` (as many as it holds).
  copy(into, from) {
    let pos = from;
    const to = Math.min(this.length, from + into.length);
    for (let k = this.chunkAt(from); pos < to && k < this.chunks.length; k++) {
      const c = this.chunks[k];
      const part = c.subarray(pos - this.starts[k], Math.min(c.length, to - this.starts[k]));
      into.set(part, pos - from);
      pos += part.length;
    }
  }

  // Bytes [from, to), copied.
  bytes(from, to) {
    to = Math.min(to, this.length);
    if (to <= from) return new Uint8Array(0);
    const i = this.chunkAt(from);
    const a = from - this.starts[i];
    if (to - this.starts[i] <= this.chunks[i].length) return this.chunks[i].slice(a, to - this.starts[i]);
    const out = new Uint8Array(to - from);
    let pos = from;
    for (let k = i; pos < to && k < this.chunks.length; k++) {
      const c = this.chunks[k];
      const part = c.subarray(pos - this.starts[k], Math.min(c.length, to - this.starts[k]));
      out.set(part, pos - from);
      pos += part.length;
    }
    return out;
  }

  // Where the bytes readable from `pos` on end.
  endOf() {
    return this.length;
  }

  chunkAt(pos) {
    let lo = 0;
    let hi = this.starts.length - 1;
    while (lo < hi) {
      const mid = (lo + hi + 1) >> 1;
      if (this.starts[mid] <= pos) lo = mid;
      else hi = mid - 1;
    }
    return lo;
  }
}

// Where the copies of objects written in object streams are found: they
// have no place of their own in the file.
export const ASIDE = 2 ** 48;

// Copies of some objects of a written document, by where they were
// written, read as ChunkReader reads the whole: what the structure step
// needs (pages, links, actions, the catalog) once the document itself has
// been handed on. Reads outside them find nothing.
export class KeptObjects {
  // Copies go into blocks of `block` bytes (one larger for a larger
  // object), each copy whole in one block: nothing is copied twice as the
  // store grows.
  constructor(block = 1024 * 1024) {
    this.block = block;
    this.blocks = [];
    this.buf = new Uint8Array(0); // the block being filled
    this.fill = 0;
    this.n = 0;
    this.pos = new Float64Array(1024); // where each kept object was written, ascending
    this.at = new Int32Array(1024); // its block, then its start there
    this.start = new Int32Array(1024);
    this.len = new Int32Array(1024);
    this.length = 0; // the written document's length, set when it is done
    this.open = 0; // where the copy being made starts in buf
  }

  // Adds bytes to the copy being made (begun with begin()).
  append(b, from, to) {
    const n = to - from;
    if (this.fill + n > this.buf.length) {
      // The copy so far moves to a new block, with room for the rest.
      const made = this.fill - this.open;
      const buf = new Uint8Array(Math.max(this.block, 2 * (made + n)));
      buf.set(this.buf.subarray(this.open, this.fill));
      this.blocks.push(buf);
      this.buf = buf;
      this.fill = made;
      this.open = 0;
    }
    this.buf.set(b.subarray(from, to), this.fill);
    this.fill += n;
  }

  begin() {
    this.open = this.fill;
  }

  // Ends the copy of the object written at `pos`.
  close(pos) {
    if (this.n === this.pos.length) {
      for (const key of ["pos", "at", "start", "len"]) {
        const a = new this[key].constructor(this.n * 2);
        a.set(this[key]);
        this[key] = a;
      }
    }
    this.pos[this.n] = pos;
    this.at[this.n] = this.blocks.length - 1;
    this.start[this.n] = this.open;
    this.len[this.n] = this.fill - this.open;
    this.n++;
  }

  // The kept object holding written position `from`, or -1.
  find(from) {
    let lo = 0;
    let hi = this.n - 1;
    while (lo <= hi) {
      const mid = (lo + hi) >> 1;
      if (this.pos[mid] > from) hi = mid - 1;
      else if (this.pos[mid] + this.len[mid] <= from) lo = mid + 1;
      else return mid;
    }
    return -1;
  }

  has(from) {
    if (from >= ASIDE) return !!this.aside?.has(from - ASIDE);
    return this.find(from) >= 0;
  }

  // Keeps a copy of an object written in an object stream, as the text
  // `head` (its "num gen obj") and `body`; returns where it is found.
  keepAside(head, body) {
    this.aside ??= new KeptObjects(this.block);
    const a = this.aside;
    const pos = a.length;
    a.begin();
    a.append(head, 0, head.length);
    a.append(body, 0, body.length);
    a.close(pos);
    a.length = pos + head.length + body.length;
    return ASIDE + pos;
  }

  endOf(from) {
    if (from >= ASIDE) return ASIDE + (this.aside?.endOf(from - ASIDE) ?? 0);
    const k = this.find(from);
    return k < 0 ? from : this.pos[k] + this.len[k];
  }

  // Bytes [from, to), up to the end of the kept object that holds `from`.
  bytes(from, to) {
    if (from >= ASIDE) return this.aside ? this.aside.bytes(from - ASIDE, to - ASIDE) : new Uint8Array(0);
    const k = this.find(from);
    if (k < 0) return new Uint8Array(0);
    const s = this.start[k] + (from - this.pos[k]);
    return this.blocks[this.at[k]].subarray(s, Math.min(this.start[k] + this.len[k], s + (to - from)));
  }

  copy(into, from) {
    into.set(this.bytes(from, from + into.length));
  }

  text(from, to) {
    const b = this.bytes(from, to);
    return latin1(b, 0, b.length);
  }
}

// ---- The document as written by the engine ----

export class WrittenPdf {
  // `pageNums`: the pages' object numbers when the writer tells them, so
  // that the page tree is not read back.
  // `layout`: when the writer kept only some objects (KeptObjects) and
  // handed the document on, what it knows of the rest: {kept, offsets (by
  // object number, -1 for none), size, xrefAt, trailer (its dictionary as
  // text)}; `chunks` is then not read.
  constructor(chunks, { pageNums = null, layout = null } = {}) {
    this.pages = pageNums;
    if (layout) {
      this.r = layout.kept;
      this.xrefAt = layout.xrefAt;
      this.offsets = layout.offsets;
      this.gens = new Uint16Array(0);
      this.trailer = parsePdfValue(layout.trailer);
      return;
    }
    this.r = new ChunkReader(chunks);
    const tail = this.r.text(Math.max(0, this.r.length - 1024), this.r.length);
    const m = /startxref\s+(\d+)\s+%%EOF\s*$/.exec(tail);
    if (!m) throw new PdfSyntaxError("no startxref");
    this.xrefAt = Number(m[1]);
    this.offsets = new Map();
    this.readXref();
  }

  // Offsets and generations by object number, in typed arrays: a large
  // document has hundreds of thousands of entries.
  readXref() {
    // The table runs to the end of what the writer wrote: read as bytes
    // once (a large document's table is megabytes; text of it is garbage).
    const b = this.r.bytes(this.xrefAt, this.r.length);
    const at = indexOf(b, TRAILER);
    if (at < 0) throw new PdfSyntaxError("no trailer");
    this.trailer = parseValue(b.subarray(at + TRAILER.length), 0);
    if (this.trailer.t !== "dict") throw new PdfSyntaxError("bad trailer");
    const size = this.trailer.map.get("Size")?.v ?? 0;
    // A table's entries take 20 bytes each: a size past the document's
    // length is not one it lists.
    if (!(size >= 0 && size <= this.r.length)) throw new PdfSyntaxError("bad /Size");
    this.offsets = new Float64Array(size).fill(-1);
    this.gens = new Uint16Array(size);
    const ws = (k) => {
      while (k < at && CLASS[b[k]] === 1) k++;
      return k;
    };
    let i = ws(0);
    if (!(b[i] === 0x78 && b[i + 1] === 0x72 && b[i + 2] === 0x65 && b[i + 3] === 0x66)) throw new PdfSyntaxError("not a cross-reference table");
    i += 4;
    const int = () => {
      i = ws(i);
      let v = 0;
      const from = i;
      for (; i < at && isDigit(b[i]); i++) v = v * 10 + b[i] - 48;
      if (i === from) throw new PdfSyntaxError("bad cross-reference table");
      return v;
    };
    while (ws(i) < at) {
      const start = int();
      const count = int();
      for (let n = start; n < start + count; n++) {
        const off = int();
        const gen = int();
        i = ws(i);
        const kind = b[i++];
        if (kind === 0x6e && n < size) {
          this.offsets[n] = off;
          this.gens[n] = gen;
        }
      }
    }
  }

  gen(num) {
    return num < this.gens.length ? this.gens[num] : 0;
  }

  // The value of object `num` (dictionaries and arrays, not streams).
  object(num) {
    const off = num < this.offsets.length ? this.offsets[num] : -1;
    if (off < 0 || (this.r.has && !this.r.has(off))) return null;
    let window = 512;
    for (;;) {
      const b = this.r.bytes(off, off + window);
      // "num gen obj"
      let i = skip(b, 0);
      let n = 0;
      for (; isDigit(b[i]); i++) n = n * 10 + b[i] - 48;
      i = skip(b, i);
      while (isDigit(b[i])) i++;
      i = skip(b, i);
      if (n !== num || b[i] !== 0x6f || b[i + 1] !== 0x62 || b[i + 2] !== 0x6a) {
        if (i + 3 >= b.length && off + window < this.r.endOf(off)) {
          window *= 4;
          continue;
        }
        throw new PdfSyntaxError(`object ${num} is not at its offset`);
      }
      try {
        return parseValue(b, i + 3);
      } catch (e) {
        if (!e?.truncated || off + window >= this.r.endOf(off)) throw e;
        window *= 4;
      }
    }
  }

  get size() {
    return this.trailer.map.get("Size")?.v ?? 0;
  }

  get rootNum() {
    return this.trailer.map.get("Root")?.num;
  }

  // Object numbers of the pages, in order; read once (a large document's
  // page dictionaries are thousands of objects to parse).
  pageNums() {
    this.pages ??= this.readPageNums();
    return this.pages;
  }

  readPageNums() {
    const root = this.object(this.rootNum);
    const out = [];
    const seen = new Set();
    const walk = (ref) => {
      if (!ref || ref.t !== "ref" || seen.has(ref.num)) return;
      seen.add(ref.num);
      const node = this.object(ref.num);
      if (!node || node.t !== "dict") return;
      const kids = node.map.get("Kids");
      if (kids?.t === "array") kids.items.forEach(walk);
      else out.push(ref.num);
    };
    walk(root.map.get("Pages"));
    return out;
  }

  // The value of object `num` copied into a buffer that the next call
  // reuses: {b, i} with the value at b[i], or null. For scans that keep
  // nothing of the bytes: they then allocate almost nothing.
  scratchObject(num) {
    const off = num < this.offsets.length ? this.offsets[num] : -1;
    if (off < 0 || (this.r.has && !this.r.has(off))) return null;
    let window = 512;
    for (;;) {
      const len = Math.min(window, this.r.endOf(off) - off);
      if (!this.scratch || this.scratch.length < window) this.scratch = new Uint8Array(Math.max(window, 65536));
      const b = this.scratch.subarray(0, len);
      this.r.copy(b, off);
      let i = skip(b, 0);
      while (isDigit(b[i])) i++;
      i = skip(b, i);
      while (isDigit(b[i])) i++;
      i = skip(b, i);
      if (b[i] === 0x6f && b[i + 1] === 0x62 && b[i + 2] === 0x6a) {
        try {
          skipValue(b, i + 3);
          return { b, i: skip(b, i + 3) };
        } catch (e) {
          if (!e?.truncated) throw e;
        }
      }
      if (off + window >= this.r.endOf(off)) return null;
      window *= 4;
    }
  }

  // The link annotations of a page that go somewhere in the document:
  // [{num, index, name}], index being the place in the page's /Annots
  // and name the named destination it uses (null for one that lost its
  // target in the import). Links with an explicit destination were kept
  // right by the import and are left out.
  internalLinks(pageNum) {
    let o = this.scratchObject(pageNum);
    if (!o) return [];
    let annots = entry(o.b, o.i, "Annots");
    if (annots?.t === "ref") {
      o = this.scratchObject(annots.num);
      annots = o && o.b[o.i] === LB ? { t: "array", s: o.i } : null;
    }
    if (annots?.t !== "array") return [];
    const refs = [];
    for (let j = skip(o.b, annots.s + 1); j < o.b.length && o.b[j] !== RB; j = skip(o.b, j)) {
      const end = skipValue(o.b, j);
      const v = valueAt(o.b, j, end);
      refs.push(v.t === "ref" ? v.num : -1);
      j = end;
    }
    const out = [];
    refs.forEach((num, index) => {
      if (num < 0) return;
      const a = this.scratchObject(num);
      if (!a || a.b[a.i] !== LT || !entryIsName(a.b, a.i, "Subtype", "Link")) return;
      let dest = entry(a.b, a.i, "Dest");
      if (!dest) {
        let act = entry(a.b, a.i, "A");
        let b = a.b;
        if (act?.t === "ref") {
          const o2 = this.scratchObject(act.num);
          act = o2 && o2.b[o2.i] === LT ? { t: "dict", s: o2.i } : null;
          b = o2?.b;
        }
        if (act?.t === "dict") {
          if (!entryIsName(b, act.s, "S", "GoTo")) return; // a web link or another kind
          dest = entry(b, act.s, "D");
        } else if (act) return;
      }
      if (dest && dest.t !== "str" && dest.t !== "name") return; // explicit, kept by the import
      const name = dest?.t === "str" ? decodeString(dest.raw) : dest?.t === "name" ? dest.v : null;
      out.push({ num, index, name });
    });
    return out;
  }
}

const TRAILER = latin1Bytes("trailer");

function indexOf(b, word) {
  outer: for (let i = 0; i + word.length <= b.length; i++) {
    for (let k = 0; k < word.length; k++) if (b[i + k] !== word[k]) continue outer;
    return i;
  }
  return -1;
}

// Skips the value at b[i] without building it; returns where it ends.
const skipValue = (b, i) => valueEnd(b, i, b.length, 0, true);

// The value at b[i] in brief: {t, s} for a dictionary or an array, {t, num}
// for a reference, {t, v} for a name, {t, raw} for a string.
function valueAt(b, i, end) {
  const c = b[i];
  if (c === LT && b[i + 1] === LT) return { t: "dict", s: i };
  if (c === LB) return { t: "array", s: i };
  if (c === LP || c === LT) return { t: "str", raw: latin1(b, i, end) };
  if (c === SLASH) return { t: "name", v: latin1(b, i + 1, end) };
  if (isDigit(c) && b[end - 1] === 0x52) {
    let n = 0;
    for (let k = i; isDigit(b[k]); k++) n = n * 10 + b[k] - 48;
    return { t: "ref", num: n };
  }
  return { t: "other" };
}

// Where the value of `key` in the dictionary at b[i] starts, or -1.
const valueStart = (b, i, key) => dictValueStart(b, i, b.length, key);

// The value of `key` in the dictionary at b[i], in brief, or undefined.
function entry(b, i, key) {
  const v = valueStart(b, i, key);
  return v < 0 ? undefined : valueAt(b, v, skipValue(b, v));
}

// Whether `key` in the dictionary at b[i] is the name /`name`, read
// without making strings (every annotation of a page is asked).
function entryIsName(b, i, key, name) {
  const v = valueStart(b, i, key);
  return v >= 0 && isName(b, v, skipValue(b, v), name);
}

// ---- Writing ----

// A text string: Latin-1 literal when it can be, else UTF-16BE.
export function textString(s) {
  s = String(s);
  if (/^[\x20-\x7e]*$/.test(s)) return `(${s.replace(/[\\()]/g, (c) => `\\${c}`)})`;
  let hex = "<FEFF";
  for (let i = 0; i < s.length; i++) hex += s.charCodeAt(i).toString(16).padStart(4, "0").toUpperCase();
  return `${hex}>`;
}

// A byte string for a destination's name; null when the name is not made
// of bytes (the engine hands names over as text).
export function byteString(s) {
  let out = "(";
  for (let i = 0; i < s.length; i++) {
    const c = s.charCodeAt(i);
    if (c > 255) return null;
    if (c === 0x5c || c === 0x28 || c === 0x29) out += `\\${s[i]}`;
    else if (c < 0x20 || c > 0x7e) out += `\\${c.toString(8).padStart(3, "0")}`;
    else out += s[i];
  }
  return `${out})`;
}

function num(v) {
  if (v === null || v === undefined || !Number.isFinite(v)) return "null";
  return String(Math.round(v * 1000) / 1000);
}

const VIEWS = ["XYZ", "Fit", "FitH", "FitV", "FitR", "FitB", "FitBH", "FitBV"];

export function destArray(pageNum, view) {
  const kind = VIEWS.includes(view?.kind) ? view.kind : "Fit";
  const params = (view?.params ?? []).map(num);
  const want = { XYZ: 3, Fit: 0, FitH: 1, FitV: 1, FitR: 4, FitB: 0, FitBH: 1, FitBV: 1 }[kind];
  while (params.length < want) params.push(kind === "XYZ" ? "null" : "0");
  return `[${pageNum} 0 R /${kind}${params.slice(0, want).map((p) => ` ${p}`).join("")}]`;
}

// The action of a bookmark that leaves the document: a page of another
// file ({file, page, view}, or `raw`: {file, dest, newWindow} as the source
// wrote them) or a web address ({uri}); file and address are bytes, one per
// character.
export function awayAction(away) {
  if (away.uri !== undefined) return `<< /S /URI /URI ${byteString(away.uri) ?? "()"} >>`;
  // As the source wrote it (a named destination of that file, say).
  if (away.raw) return `<< /S /GoToR /F ${away.raw.file} /D ${away.raw.dest}${away.raw.newWindow ? ` /NewWindow ${away.raw.newWindow}` : ""} >>`;
  const dest = destArray(0, away.view).replace(/^\[0 0 R/, `[${Math.max(0, Math.trunc(away.page) || 0)}`);
  return `<< /S /GoToR /F ${byteString(away.file) ?? "()"} /D ${dest} >>`;
}

// The incremental update that adds `outline` (result nodes of outline.js),
// `names` ([{name, pos, view}]) and mends `links` ([{num, pos, view}];
// pos null for a link whose target was left out)
// in the written document. Returns the bytes to append, or null when there
// is nothing to add.
export function makeUpdate(pdf, parts) {
  const made = updateObjects(pdf, parts);
  return made && classicUpdate(pdf, made.objects, made.next);
}

// makeUpdate() with its objects in object streams, listed by a
// cross-reference stream, when there are many (a merge's mended links are
// tens of thousands): for a document whose own table is such a stream.
export async function makeCompactUpdate(pdf, parts) {
  const made = updateObjects(pdf, parts);
  if (!made) return null;
  // A stream cannot go in an object stream.
  if (made.objects.size < 64 || parts.metadata) return classicUpdate(pdf, made.objects, made.next);
  return (await packedUpdate(pdf, made.objects, made.next)) ?? classicUpdate(pdf, made.objects, made.next);
}

// The objects of the update: {objects (num -> body), next (the first
// number left)}, or null when there is nothing to add. `metadata`: an XMP
// packet (bytes) for the catalog.
function updateObjects(pdf, { outline = [], names = [], links = [], metadata = null }) {
  if (!outline.length && !names.length && !links.length && !metadata) return null;
  const pages = pdf.pageNums();
  let next = pdf.size;
  const objects = new Map(); // num -> body
  const at = (pos) => pages[pos];

  for (const link of links) {
    const dict = pdf.object(link.num);
    if (dict?.t !== "dict") continue;
    const parts = [];
    for (const [k, v] of dict.map) if (k !== "Dest" && k !== "A") parts.push(`/${k} ${v.raw}`);
    // Without a place (its page was left out) the link goes nowhere.
    if (at(link.pos) !== undefined) parts.push(`/Dest ${destArray(at(link.pos), link.view)}`);
    objects.set(link.num, `<< ${parts.join(" ")} >>`);
  }

  const catalog = pdf.object(pdf.rootNum);
  const extra = [];
  if (outline.length) {
    const rootNum = next++;
    const count = (nodes) => nodes.reduce((n, x) => n + 1 + (x.open === false ? 0 : count(x.children)), 0);
    const write = (nodes, parent) => {
      const nums = nodes.map(() => next++);
      nodes.forEach((node, i) => {
        const kids = write(node.children, nums[i]);
        const parts = [`/Title ${textString(node.title)}`, `/Parent ${parent} 0 R`];
        if (i > 0) parts.push(`/Prev ${nums[i - 1]} 0 R`);
        if (i < nodes.length - 1) parts.push(`/Next ${nums[i + 1]} 0 R`);
        if (kids.length) {
          parts.push(`/First ${kids[0]} 0 R`, `/Last ${kids[kids.length - 1]} 0 R`);
          const n = count(node.children);
          parts.push(`/Count ${node.open === false ? -n : n}`);
        }
        if (node.away) parts.push(`/A ${awayAction(node.away)}`);
        else if (at(node.pos) !== undefined) parts.push(`/Dest ${destArray(at(node.pos), node.view)}`);
        objects.set(nums[i], `<< ${parts.join(" ")} >>`);
      });
      return nums;
    };
    const top = write(outline, rootNum);
    objects.set(rootNum, `<< /Type /Outlines /First ${top[0]} 0 R /Last ${top[top.length - 1]} 0 R /Count ${count(outline)} >>`);
    extra.push(`/Outlines ${rootNum} 0 R`);
  }
  const entries = [];
  for (const n of names) {
    const key = byteString(n.name);
    if (key !== null && at(n.pos) !== undefined) entries.push(`${key} ${destArray(at(n.pos), n.view)}`);
  }
  if (entries.length) {
    const tree = next++;
    objects.set(tree, `<< /Names [${entries.join("\n")}] >>`);
    // The catalog's other name trees (attachments) stay.
    const had = catalog.map.get("Names");
    const others = had?.t === "dict" ? [...had.map].filter(([k]) => k !== "Dests").map(([k, v]) => ` /${k} ${v.raw}`) : [];
    extra.push(`/Names << /Dests ${tree} 0 R${others.join("")} >>`);
  }
  if (metadata) {
    const num = next++;
    objects.set(num, `<< /Type /Metadata /Subtype /XML /Length ${metadata.length} >>\nstream\n${latin1(metadata, 0, metadata.length)}\nendstream`);
    extra.push(`/Metadata ${num} 0 R`);
  }
  if (extra.length) {
    const parts = [];
    const replaced = (k) => k === "Outlines" || (k === "Names" && entries.length) || (k === "Metadata" && metadata);
    for (const [k, v] of catalog.map) if (!replaced(k)) parts.push(`/${k} ${v.raw}`);
    objects.set(pdf.rootNum, `<< ${[...parts, ...extra].join(" ")} >>`);
  }

  return { objects, next };
}

function updateTrailer(pdf, next) {
  const trailer = [`/Size ${Math.max(next, pdf.size)}`, `/Root ${pdf.rootNum} 0 R`, `/Prev ${pdf.xrefAt}`];
  for (const k of ["Info", "ID"]) if (pdf.trailer.map.has(k)) trailer.push(`/${k} ${pdf.trailer.map.get(k).raw}`);
  return trailer;
}

function classicUpdate(pdf, objects, next) {
  // Bodies, then the table of their offsets, then the trailer.
  const start = pdf.r.length;
  let text = "\n";
  const offsets = new Map();
  for (const n of [...objects.keys()].sort((a, b) => a - b)) {
    offsets.set(n, start + text.length);
    text += `${n} ${pdf.gen(n)} obj\n${objects.get(n)}\nendobj\n`;
  }
  const xrefAt = start + text.length;
  text += "xref\n";
  const nums = [...offsets.keys()].sort((a, b) => a - b);
  for (let i = 0; i < nums.length; ) {
    let j = i;
    while (j + 1 < nums.length && nums[j + 1] === nums[j] + 1) j++;
    text += `${nums[i]} ${j - i + 1}\n`;
    for (let k = i; k <= j; k++) {
      text += `${String(offsets.get(nums[k])).padStart(10, "0")} ${String(pdf.gen(nums[k])).padStart(5, "0")} n\r\n`;
    }
    i = j + 1;
  }
  text += `trailer\n<< ${updateTrailer(pdf, next).join(" ")} >>\nstartxref\n${xrefAt}\n%%EOF\n`;
  return latin1Bytes(text);
}

// The update with its objects in object streams; null where the platform
// cannot compress.
async function packedUpdate(pdf, objects, next) {
  const start = pdf.r.length;
  const parts = [];
  let pos = start;
  const put = (bytes) => {
    parts.push(bytes);
    pos += bytes.length;
  };
  const entries = new Map(); // num -> [type, field 2, field 3]
  put(latin1Bytes("\n"));
  const nums = [...objects.keys()].sort((a, b) => a - b);
  // Objects of another generation than 0 cannot go in an object stream.
  for (const n of nums.filter((x) => pdf.gen(x) !== 0)) {
    entries.set(n, [1, pos, pdf.gen(n)]);
    put(latin1Bytes(`${n} ${pdf.gen(n)} obj\n${objects.get(n)}\nendobj\n`));
  }
  const packable = nums.filter((x) => pdf.gen(x) === 0);
  for (let from = 0; from < packable.length; from += 200) {
    const group = packable.slice(from, from + 200);
    let head = "";
    let body = "";
    group.forEach((n, i) => {
      head += `${n} ${body.length} `;
      body += `${objects.get(n)}\n`;
    });
    head += "\n";
    const data = await deflate(latin1Bytes(head + body));
    if (!data) return null;
    const stm = next++;
    entries.set(stm, [1, pos, 0]);
    put(latin1Bytes(`${stm} 0 obj\n<< /Type /ObjStm /N ${group.length} /First ${head.length} /Filter /FlateDecode /Length ${data.length} >>\nstream\n`));
    put(data);
    put(latin1Bytes("\nendstream\nendobj\n"));
    group.forEach((n, i) => entries.set(n, [2, stm, i]));
  }
  const x = next++;
  const xrefAt = pos;
  entries.set(x, [1, xrefAt, 0]);
  const listed = [...entries.keys()].sort((a, b) => a - b);
  const index = [];
  for (let i = 0; i < listed.length; ) {
    let j = i;
    while (j + 1 < listed.length && listed[j + 1] === listed[j] + 1) j++;
    index.push(listed[i], j - i + 1);
    i = j + 1;
  }
  const rows = new Uint8Array(listed.length * 7);
  listed.forEach((n, k) => {
    const [type, f2, f3] = entries.get(n);
    rows[k * 7] = type;
    for (let b = 0; b < 4; b++) rows[k * 7 + 1 + b] = Math.floor(f2 / 256 ** (3 - b)) % 256;
    rows[k * 7 + 5] = f3 >> 8;
    rows[k * 7 + 6] = f3 & 255;
  });
  const data = await deflate(rows);
  if (!data || pos >= 2 ** 32) return null;
  const trailer = updateTrailer(pdf, next).join(" ");
  put(latin1Bytes(`${x} 0 obj\n<< /Type /XRef ${trailer} /W [1 4 2] /Index [${index.join(" ")}] /Filter /FlateDecode /Length ${data.length} >>\nstream\n`));
  put(data);
  put(latin1Bytes(`\nendstream\nendobj\nstartxref\n${xrefAt}\n%%EOF\n`));
  const out = new Uint8Array(pos - start);
  let at = 0;
  for (const p of parts) {
    out.set(p, at);
    at += p.length;
  }
  return out;
}
