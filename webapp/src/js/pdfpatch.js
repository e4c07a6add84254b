// Adds what the engine's page import leaves out to a document it wrote: the
// bookmarks, the named destinations and the links whose targets it dropped.
// They go in an incremental update appended to the file, so the bytes the
// engine wrote are never parsed more than their catalog, page tree and the
// annotations being mended. Pure module (no DOM, no engine): Node tests run it.
//
// The engine writes a classic cross-reference table and no object streams,
// which is all the reader below handles.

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
    to = Math.min(to, this.length);
    let out = "";
    let i = this.chunkAt(from);
    let pos = from;
    while (pos < to && i < this.chunks.length) {
      const c = this.chunks[i];
      const a = pos - this.starts[i];
      const b = Math.min(c.length, to - this.starts[i]);
      for (let k = a; k < b; k += 8192) {
        out += String.fromCharCode.apply(null, c.subarray(k, Math.min(b, k + 8192)));
      }
      pos = this.starts[i] + b;
      i++;
    }
    return out;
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

// ---- A small parser of PDF objects (no streams) ----

const WS = /[\0\t\n\f\r ]/;
const DELIM = /[()<>[\]{}/%]/;

class Eof extends Error {}

function parseValue(s, i) {
  i = skip(s, i);
  if (i >= s.length) throw new Eof();
  const c = s[i];
  if (c === "<" && s[i + 1] === "<") {
    const map = new Map();
    let j = i + 2;
    for (;;) {
      j = skip(s, j);
      if (j >= s.length) throw new Eof();
      if (s[j] === ">" && s[j + 1] === ">") break;
      const key = parseValue(s, j);
      if (key.t !== "name") throw new SyntaxError(`dictionary key at ${j}`);
      const val = parseValue(s, key.end);
      map.set(key.v, val);
      j = val.end;
    }
    return { t: "dict", map, raw: s.slice(i, j + 2), end: j + 2 };
  }
  if (c === "[") {
    const items = [];
    let j = i + 1;
    for (;;) {
      j = skip(s, j);
      if (j >= s.length) throw new Eof();
      if (s[j] === "]") break;
      const v = parseValue(s, j);
      items.push(v);
      j = v.end;
    }
    return { t: "array", items, raw: s.slice(i, j + 1), end: j + 1 };
  }
  if (c === "(") {
    let depth = 0;
    let j = i;
    for (; j < s.length; j++) {
      if (s[j] === "\\") j++;
      else if (s[j] === "(") depth++;
      else if (s[j] === ")" && --depth === 0) break;
    }
    if (j >= s.length) throw new Eof();
    return { t: "str", raw: s.slice(i, j + 1), end: j + 1 };
  }
  if (c === "<") {
    const j = s.indexOf(">", i);
    if (j < 0) throw new Eof();
    return { t: "str", raw: s.slice(i, j + 1), end: j + 1 };
  }
  if (c === "/") {
    let j = i + 1;
    while (j < s.length && !WS.test(s[j]) && !DELIM.test(s[j])) j++;
    return { t: "name", v: s.slice(i + 1, j), raw: s.slice(i, j), end: j };
  }
  // A number, possibly the start of "n g R"; or a keyword.
  let j = i;
  while (j < s.length && !WS.test(s[j]) && !DELIM.test(s[j])) j++;
  if (j >= s.length) throw new Eof();
  const word = s.slice(i, j);
  if (/^\d+$/.test(word)) {
    const m = /^[\0\t\n\f\r ]+(\d+)[\0\t\n\f\r ]+R(?=[\0\t\n\f\r ()<>[\]{}/%]|$)/.exec(s.slice(j, j + 24));
    if (m) return { t: "ref", num: Number(word), gen: Number(m[1]), raw: `${word} ${m[1]} R`, end: j + m[0].length };
  }
  if (/^[+-]?(\d+\.?\d*|\.\d+)$/.test(word)) return { t: "num", v: Number(word), raw: word, end: j };
  return { t: "word", v: word, raw: word, end: j };
}

function skip(s, i) {
  for (;;) {
    while (i < s.length && WS.test(s[i])) i++;
    if (s[i] !== "%") return i;
    while (i < s.length && s[i] !== "\n" && s[i] !== "\r") i++;
  }
}

export function parsePdfValue(text) {
  return parseValue(text, 0);
}

// ---- The document as written by the engine ----

export class WrittenPdf {
  constructor(chunks) {
    this.r = new ChunkReader(chunks);
    const tail = this.r.text(Math.max(0, this.r.length - 1024), this.r.length);
    const m = /startxref\s+(\d+)\s+%%EOF\s*$/.exec(tail);
    if (!m) throw new SyntaxError("no startxref");
    this.xrefAt = Number(m[1]);
    this.offsets = new Map();
    this.readXref();
  }

  readXref() {
    let window = 65536;
    for (;;) {
      const text = this.r.text(this.xrefAt, this.xrefAt + window);
      const at = text.indexOf("trailer");
      if (at < 0) {
        if (this.xrefAt + window >= this.r.length) throw new SyntaxError("no trailer");
        window *= 4;
        continue;
      }
      const words = text.slice(0, at).trim().split(/\s+/);
      if (words[0] !== "xref") throw new SyntaxError("not a cross-reference table");
      let k = 1;
      while (k < words.length) {
        const start = Number(words[k]);
        const count = Number(words[k + 1]);
        k += 2;
        for (let n = 0; n < count; n++, k += 3) {
          if (words[k + 2] === "n") this.offsets.set(start + n, { off: Number(words[k]), gen: Number(words[k + 1]) });
        }
      }
      this.trailer = parseValue(text.slice(at + 7), 0);
      return;
    }
  }

  // The value of object `num` (dictionaries and arrays, not streams).
  object(num) {
    const entry = this.offsets.get(num);
    if (!entry) return null;
    let window = 512;
    for (;;) {
      const text = this.r.text(entry.off, entry.off + window);
      const head = /^\s*(\d+)\s+(\d+)\s+obj/.exec(text);
      if (!head || Number(head[1]) !== num) throw new SyntaxError(`object ${num} is not at its offset`);
      try {
        return parseValue(text, head[0].length);
      } catch (e) {
        if (!(e instanceof Eof) || entry.off + window >= this.r.length) throw e;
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

  // Object numbers of the pages, in order.
  pageNums() {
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

  // The link annotations of a page that go somewhere in the document:
  // [{num, index, dict, name}], index being the place in the page's /Annots
  // and name the named destination it uses (null for an explicit one, or
  // for one that lost its target in the import).
  internalLinks(pageNum) {
    const page = this.object(pageNum);
    const annots = page?.map.get("Annots");
    const list = annots?.t === "ref" ? this.object(annots.num) : annots;
    if (list?.t !== "array") return [];
    const out = [];
    list.items.forEach((item, index) => {
      if (item.t !== "ref") return;
      const a = this.object(item.num);
      if (a?.t !== "dict" || a.map.get("Subtype")?.v !== "Link") return;
      let dest = a.map.get("Dest");
      if (!dest) {
        const action = a.map.get("A");
        const act = action?.t === "ref" ? this.object(action.num) : action;
        if (act?.t === "dict" && act.map.get("S")?.v !== "GoTo") return; // a web link or another kind
        dest = act?.t === "dict" ? act.map.get("D") : undefined;
      }
      if (dest?.t === "ref") dest = this.object(dest.num);
      if (dest?.t === "array" || dest?.t === "dict") return; // explicit, kept by the import
      const name = dest?.t === "str" ? decodeString(dest.raw) : dest?.t === "name" ? dest.v : null;
      out.push({ num: item.num, index, dict: a, name });
    });
    return out;
  }
}

// The text of a string object's source (literal or hexadecimal).
export function decodeString(raw) {
  let bytes = "";
  if (raw.startsWith("<")) {
    const hex = raw.slice(1, -1).replace(/[^0-9a-fA-F]/g, "");
    for (let i = 0; i < hex.length; i += 2) bytes += String.fromCharCode(parseInt(hex.slice(i, i + 2).padEnd(2, "0"), 16));
  } else {
    const s = raw.slice(1, -1);
    const esc = { n: "\n", r: "\r", t: "\t", b: "\b", f: "\f" };
    for (let i = 0; i < s.length; i++) {
      if (s[i] !== "\\") {
        bytes += s[i];
        continue;
      }
      const c = s[++i];
      if (c in esc) bytes += esc[c];
      else if (c === "\r" || c === "\n") {
        if (c === "\r" && s[i + 1] === "\n") i++;
      } else if (/[0-7]/.test(c)) {
        let oct = c;
        while (oct.length < 3 && /[0-7]/.test(s[i + 1])) oct += s[++i];
        bytes += String.fromCharCode(parseInt(oct, 8) & 255);
      } else if (c !== undefined) bytes += c;
    }
  }
  if (bytes.charCodeAt(0) === 0xfe && bytes.charCodeAt(1) === 0xff) {
    let out = "";
    for (let i = 2; i + 1 < bytes.length; i += 2) out += String.fromCharCode((bytes.charCodeAt(i) << 8) | bytes.charCodeAt(i + 1));
    return out;
  }
  return bytes;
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

// The incremental update that adds `outline` (result nodes of outline.js),
// `names` ([{name, pos, view}]) and mends `links` ([{num, dict, pos, view}];
// pos null for a link whose target was left out)
// in the written document. Returns the bytes to append, or null when there
// is nothing to add.
export function makeUpdate(pdf, { outline = [], names = [], links = [] }) {
  if (!outline.length && !names.length && !links.length) return null;
  const pages = pdf.pageNums();
  let next = pdf.size;
  const objects = new Map(); // num -> body
  const at = (pos) => pages[pos];

  for (const link of links) {
    const parts = [];
    for (const [k, v] of link.dict.map) if (k !== "Dest" && k !== "A") parts.push(`/${k} ${v.raw}`);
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
        if (at(node.pos) !== undefined) parts.push(`/Dest ${destArray(at(node.pos), node.view)}`);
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
    extra.push(`/Names << /Dests ${tree} 0 R >>`);
  }
  if (extra.length) {
    const parts = [];
    for (const [k, v] of catalog.map) if (k !== "Outlines" && k !== "Names") parts.push(`/${k} ${v.raw}`);
    objects.set(pdf.rootNum, `<< ${[...parts, ...extra].join(" ")} >>`);
  }

  // Bodies, then the table of their offsets, then the trailer.
  const start = pdf.r.length;
  let text = "\n";
  const offsets = new Map();
  for (const n of [...objects.keys()].sort((a, b) => a - b)) {
    offsets.set(n, start + text.length);
    const gen = pdf.offsets.get(n)?.gen ?? 0;
    text += `${n} ${gen} obj\n${objects.get(n)}\nendobj\n`;
  }
  const xrefAt = start + text.length;
  text += "xref\n";
  const nums = [...offsets.keys()].sort((a, b) => a - b);
  for (let i = 0; i < nums.length; ) {
    let j = i;
    while (j + 1 < nums.length && nums[j + 1] === nums[j] + 1) j++;
    text += `${nums[i]} ${j - i + 1}\n`;
    for (let k = i; k <= j; k++) {
      const gen = pdf.offsets.get(nums[k])?.gen ?? 0;
      text += `${String(offsets.get(nums[k])).padStart(10, "0")} ${String(gen).padStart(5, "0")} n\r\n`;
    }
    i = j + 1;
  }
  const trailer = [`/Size ${Math.max(next, pdf.size)}`, `/Root ${pdf.rootNum} 0 R`, `/Prev ${pdf.xrefAt}`];
  for (const k of ["Info", "ID"]) if (pdf.trailer.map.has(k)) trailer.push(`/${k} ${pdf.trailer.map.get(k).raw}`);
  text += `trailer\n<< ${trailer.join(" ")} >>\nstartxref\n${xrefAt}\n%%EOF\n`;
  // Titles and names were written as ASCII or escapes, so every code is a byte.
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
  return bytes;
}
