// The one reader of PDF syntax: white space and comments, tokens, strings,
// references and nested values, over bytes and bounded by an end. The copy
// (pdfcopy.js) reads sources with it, the update (pdfpatch.js) the written
// document; both take untrusted bytes, so nothing here recurses past
// MAX_DEPTH or reads past `end`, and nothing allocates more than the value
// read. Pure module.
//
// Two ways to read: over a whole file (a value that runs to the end is
// damaged) and over a window of it (`partial`: a value that runs to the
// end may go on past it, and the error says `truncated` so that the caller
// reads more).

import { CLASS, LF, CR, PERCENT, LP, RP, SLASH, LT, GT, LB, RB, BACKSLASH, isDigit, latin1, isName, latin1Bytes } from "./pdfbytes.js";

export class PdfSyntaxError extends Error {
  constructor(message, truncated = false) {
    super(message);
    this.name = "PdfSyntaxError";
    this.truncated = truncated;
  }
}

function bad(why) {
  throw new PdfSyntaxError(why);
}
function cut(why) {
  throw new PdfSyntaxError(why, true);
}

const R = 0x52;
// Deeper than any writer nests, and than the engine reads.
export const MAX_DEPTH = 100;

// Past white space and comments.
export function ws(b, i, end) {
  for (;;) {
    while (i < end && CLASS[b[i]] === 1) i++;
    if (i >= end || b[i] !== PERCENT) return i;
    while (i < end && b[i] !== LF && b[i] !== CR) i++;
  }
}

export function tokenEnd(b, i, end) {
  while (i < end && CLASS[b[i]] === 0) i++;
  return i;
}

export function stringEnd(b, i, end) {
  let depth = 0;
  for (; i < end; i++) {
    const c = b[i];
    if (c === BACKSLASH) i++;
    else if (c === LP) depth++;
    else if (c === RP && --depth === 0) return i + 1;
  }
  return cut("unterminated string");
}

export function hexEnd(b, i, end) {
  const j = b.indexOf(GT, i);
  if (j < 0 || j >= end) cut("unterminated string");
  return j + 1;
}

// After the token b[i, j): where "n g R" ends when it starts one, else -1.
export function refEnd(b, i, j, end) {
  if (j === i || j - i > 10) return -1;
  for (let k = i; k < j; k++) if (!isDigit(b[k])) return -1;
  let g = j;
  while (g < end && CLASS[b[g]] === 1) g++;
  if (g === j) return -1;
  let k = g;
  while (k < end && isDigit(b[k])) k++;
  if (k === g || k >= end || CLASS[b[k]] !== 1) return -1;
  while (k < end && CLASS[b[k]] === 1) k++;
  if (k < end && b[k] === R && (k + 1 >= end || CLASS[b[k + 1]] !== 0)) return k + 1;
  return -1;
}

// Where the value starting at or after b[i] ends.
export function valueEnd(b, i, end, depth = 0, partial = false) {
  if (depth > MAX_DEPTH) bad("objects nested too deep");
  i = ws(b, i, end);
  if (i >= end) cut("truncated object");
  const c = b[i];
  if (c === LT) {
    if (b[i + 1] !== LT) {
      if (i + 1 >= end) cut("truncated object");
      return hexEnd(b, i, end);
    }
    for (let j = i + 2; ; ) {
      j = ws(b, j, end);
      if (j >= end) cut("truncated dictionary");
      if (b[j] === GT) {
        if (j + 1 >= end) cut("truncated dictionary");
        if (b[j + 1] === GT) return j + 2;
        bad("bad dictionary");
      }
      j = valueEnd(b, j, end, depth + 1, partial);
    }
  }
  if (c === LB) {
    for (let j = i + 1; ; ) {
      j = ws(b, j, end);
      if (j >= end) cut("truncated array");
      if (b[j] === RB) return j + 1;
      j = valueEnd(b, j, end, depth + 1, partial);
    }
  }
  if (c === LP) return stringEnd(b, i, end);
  if (c === SLASH) {
    const j = tokenEnd(b, i + 1, end);
    if (partial && j >= end) cut("truncated name");
    return j;
  }
  if (CLASS[c] === 2) bad("unexpected delimiter");
  const j = tokenEnd(b, i, end);
  if (partial && j >= end) cut("truncated object");
  const r = refEnd(b, i, j, end);
  return r > 0 ? r : j;
}

// The top-level entries of the dictionary at b[i] as a flat list of
// [keyStart, keyEnd, valueStart, valueEnd], or null when it is not one.
export function entries(b, i, end) {
  i = ws(b, i, end);
  if (b[i] !== LT || b[i + 1] !== LT) return null;
  const out = [];
  for (let j = i + 2; ; ) {
    j = ws(b, j, end);
    if (j + 1 >= end) cut("truncated dictionary");
    if (b[j] === GT && b[j + 1] === GT) return out;
    if (b[j] !== SLASH) bad("bad dictionary key");
    const ke = tokenEnd(b, j + 1, end);
    const vs = ws(b, ke, end);
    const ve = valueEnd(b, vs, end, 1);
    out.push(j, ke, vs, ve);
    j = ve;
  }
}

// Index into `ents` of the entry `key`, or -1.
export function find(b, ents, key) {
  if (!ents) return -1;
  for (let k = 0; k < ents.length; k += 4) if (isName(b, ents[k], ents[k + 1], key)) return k;
  return -1;
}

// Where the value of `key` in the dictionary at b[i] starts, or -1; found
// without building the dictionary's entries.
export function valueStart(b, i, end, key) {
  i = ws(b, i, end);
  if (b[i] !== LT || b[i + 1] !== LT) return -1;
  for (let j = i + 2; ; ) {
    j = ws(b, j, end);
    if (j + 1 >= end) cut("truncated dictionary");
    if (b[j] === GT && b[j + 1] === GT) return -1;
    if (b[j] !== SLASH) bad("bad dictionary key");
    const ke = tokenEnd(b, j + 1, end);
    const vs = ws(b, ke, end);
    if (isName(b, j, ke, key)) return vs;
    j = valueEnd(b, vs, end, 1);
  }
}

// The items of the array at b[i]: [start, end, ...], or null.
export function items(b, i, end) {
  i = ws(b, i, end);
  if (b[i] !== LB) return null;
  const out = [];
  for (let j = i + 1; ; ) {
    j = ws(b, j, end);
    if (j >= end) cut("truncated array");
    if (b[j] === RB) return out;
    const e = valueEnd(b, j, end, 1);
    out.push(j, e);
    j = e;
  }
}

// The number value b[s, e) (NaN for anything else). Integers, by far the most
// common, are read from the bytes: the copy reads one per length, count or
// reference, and a text for each would be garbage.
export function numberAt(b, s, e) {
  let i = s;
  while (i < e && CLASS[b[i]] === 1) i++;
  let j = e;
  while (j > i && CLASS[b[j - 1]] === 1) j--;
  const neg = b[i] === 0x2d;
  let k = neg || b[i] === 0x2b ? i + 1 : i;
  if (k >= j) return NaN;
  let v = 0;
  for (; k < j && isDigit(b[k]); k++) v = v * 10 + b[k] - 48;
  if (k === j && k - i <= 15) return neg ? -v : v;
  const t = latin1(b, i, j);
  return /^[+-]?(\d+\.?\d*|\.\d+)$/.test(t) ? Number(t) : NaN;
}

// The object number of a reference value, or -1.
export function refAt(b, s, e) {
  const j = tokenEnd(b, s, e);
  if (refEnd(b, s, j, e) <= 0) return -1;
  let v = 0;
  for (let k = s; k < j; k++) v = v * 10 + b[k] - 48;
  return v;
}

export function nameAt(b, s, e) {
  return b[s] === SLASH ? latin1(b, s + 1, tokenEnd(b, s + 1, e)) : null;
}

export function startsWith(b, i, word) {
  for (let k = 0; k < word.length; k++) if (b[i + k] !== word.charCodeAt(k)) return false;
  return true;
}

// Whether the dictionary at b[i] has /Type /<one of names> (most objects
// copied are looked at for this alone).
export function typeIn(b, i, end, names) {
  const vs = valueStart(b, i, end, "Type");
  if (vs < 0 || b[vs] !== SLASH) return false;
  const ne = tokenEnd(b, vs + 1, end);
  for (let n = 0; n < names.length; n++) if (isName(b, vs, ne, names[n])) return true;
  return false;
}

// The name value of /Type, or null.
export function typeOf(b, ents) {
  const k = find(b, ents, "Type");
  return k < 0 ? null : nameAt(b, ents[k + 2], ents[k + 3]);
}

// ---- Strings ----

// The bytes of a string object's source (literal or hexadecimal), one
// character each.
export function stringBytes(raw) {
  let bytes = "";
  if (raw.startsWith("(") && !raw.includes("\\")) {
    // The usual case, a name like "page.12": no escapes to undo.
    bytes = raw.slice(1, -1);
  } else if (raw.startsWith("<")) {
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
  return bytes;
}

// The text of a string object's source (literal or hexadecimal).
export function decodeString(raw) {
  const bytes = stringBytes(raw);
  if (bytes.charCodeAt(0) === 0xfe && bytes.charCodeAt(1) === 0xff) {
    let out = "";
    for (let i = 2; i + 1 < bytes.length; i += 2) out += String.fromCharCode((bytes.charCodeAt(i) << 8) | bytes.charCodeAt(i + 1));
    return out;
  }
  return bytes;
}

// ---- Values as trees ----
// For the few objects read whole (a catalog, a trailer). It makes strings
// only for names and numbers; a value's source text (`raw`) is read from
// the bytes when asked for.

const NodeProto = {
  get raw() {
    return latin1(this.b, this.s, this.end);
  },
};
function node(t, b, s, end, extra) {
  const n = Object.create(NodeProto);
  n.t = t;
  n.b = b;
  n.s = s;
  n.end = end;
  return extra ? Object.assign(n, extra) : n;
}

// The value at or after b[i] as a tree: {t: "dict", map} {t: "array",
// items} {t: "str"} {t: "name", v} {t: "ref", num, gen} {t: "num", v}
// {t: "word", v}, each with its bytes b[s, end). Read as a window.
export function parseValue(b, i, end = b.length, depth = 0) {
  if (depth > MAX_DEPTH) bad(`objects nested too deep at ${i}`);
  i = ws(b, i, end);
  if (i >= end) cut("truncated object");
  const c = b[i];
  if (c === LT && b[i + 1] === LT) {
    const map = new Map();
    let j = i + 2;
    for (;;) {
      j = ws(b, j, end);
      if (j >= end) cut("truncated dictionary");
      if (b[j] === GT) {
        // The closing ">>" may straddle the end of what was read.
        if (j + 1 >= end) cut("truncated dictionary");
        if (b[j + 1] === GT) break;
      }
      const key = parseValue(b, j, end, depth + 1);
      if (key.t !== "name") bad(`dictionary key at ${j}`);
      const val = parseValue(b, key.end, end, depth + 1);
      map.set(key.v, val);
      j = val.end;
    }
    return node("dict", b, i, j + 2, { map });
  }
  if (c === LB) {
    const list = [];
    let j = i + 1;
    for (;;) {
      j = ws(b, j, end);
      if (j >= end) cut("truncated array");
      if (b[j] === RB) break;
      const v = parseValue(b, j, end, depth + 1);
      list.push(v);
      j = v.end;
    }
    return node("array", b, i, j + 1, { items: list });
  }
  if (c === LP || c === LT) return node("str", b, i, valueEnd(b, i, end, depth, true));
  if (c === SLASH) {
    const j = tokenEnd(b, i + 1, end);
    return node("name", b, i, j, { v: latin1(b, i + 1, j) });
  }
  if (CLASS[c] === 2) bad(`unexpected delimiter at ${i}`);
  // A number, possibly the start of "n g R"; or a keyword.
  const j = tokenEnd(b, i, end);
  if (j >= end) cut("truncated object");
  const r = refEnd(b, i, j, end);
  if (r > 0) {
    const g = ws(b, j, end);
    return node("ref", b, i, r, { num: numberAt(b, i, j), gen: numberAt(b, g, tokenEnd(b, g, end)) });
  }
  const v = numberAt(b, i, j);
  if (!Number.isNaN(v)) return node("num", b, i, j, { v });
  return node("word", b, i, j, { v: latin1(b, i, j) });
}

export function parsePdfValue(text) {
  return parseValue(latin1Bytes(text), 0);
}
