// Font programs for the warm-up document, made here rather than shipped:
// real PDFs embed their fonts (TeX output: CFF, CID-keyed CFF and Type 1;
// office documents: TrueType), and the engine reads each kind with code of
// its own. The glyphs are plain shapes, one per letter A–Z, with hints,
// curves and a counter, so the parsers, charstring interpreters, hinter and
// rasteriser all run.

import { concatBytes as concat } from "../src/js/base/base64.js";

export const GLYPHS = 26;
const EM = 1000;
const latin1 = (s) => Uint8Array.from(s, (c) => c.charCodeAt(0));

const u16 = (v) => [(v >> 8) & 0xff, v & 0xff];
const u32 = (v) => [(v >>> 24) & 0xff, (v >> 16) & 0xff, (v >> 8) & 0xff, v & 0xff];

export function glyphWidth(k) {
  return 560 + (k % 4) * 40;
}

// What makes glyph `k` (1-based) differ from the others.
function shape(k) {
  return { w: glyphWidth(k) - 60, inner: 300 - (k % 5) * 40, bulge: 60 + (k % 3) * 30 };
}

// Glyph `k` as pen moves: an outer contour of lines and curves and an inner
// counter drawn the other way round.
function outline(k) {
  const { w, inner, bulge } = shape(k);
  return {
    hstems: [
      [0, 80],
      [620, 80],
    ],
    vstems: [
      [50, 80],
      [w - 80, 80],
    ],
    contours: [
      [
        ["move", 50, 0],
        ["line", w - 100, 0],
        ["curve", bulge, 100, 0, 500, -bulge, 100],
        ["line", -(w - 100), 0],
        ["curve", -bulge, -100, 0, -500, bulge, -100],
      ],
      [
        ["move", 100, 150],
        ["line", 0, 400],
        ["line", inner, 0],
        ["line", 0, -400],
      ],
    ],
  };
}

// ---- Charstrings ----

// The one- and two-byte integers that Type 1 and Type 2 charstrings and
// CFF dictionaries share; null for a larger one, which each writes its way.
function smallNumber(v) {
  if (v >= -107 && v <= 107) return [v + 139];
  if (v >= 108 && v <= 1131) return [((v - 108) >> 8) + 247, (v - 108) & 0xff];
  if (v >= -1131 && v <= -108) return [((-v - 108) >> 8) + 251, (-v - 108) & 0xff];
  return null;
}

function csNumber(v, type2) {
  return smallNumber(v) ?? (type2 ? [28, ...u16(v & 0xffff)] : [255, ...u32(v)]);
}

const OP = { hstem: 1, vstem: 3, line: 5, curve: 8, closepath: 9, hsbw: 13, endchar: 14, move: 21 };

function charstring(k, type2) {
  const out = [];
  const put = (args, op) => {
    for (const a of args) out.push(...csNumber(a, type2));
    out.push(OP[op]);
  };
  if (!type2) put([0, glyphWidth(k)], "hsbw");
  if (k === 0) {
    put([], "endchar");
    return Uint8Array.from(out);
  }
  const g = outline(k);
  if (type2) {
    // Each stem relative to the end of the one before.
    const deltas = (stems) => {
      let last = 0;
      return stems.flatMap(([at, width]) => {
        const d = [at - last, width];
        last = at + width;
        return d;
      });
    };
    put(deltas(g.hstems), "hstem");
    put(deltas(g.vstems), "vstem");
  } else {
    for (const [y, dy] of g.hstems) put([y, dy], "hstem");
    for (const [x, dx] of g.vstems) put([x, dx], "vstem");
  }
  for (const contour of g.contours) {
    for (const [op, ...args] of contour) put(args, op);
    if (!type2) put([], "closepath");
  }
  put([], "endchar");
  return Uint8Array.from(out);
}

// ---- CFF (FontFile3: /Type1C, or /CIDFontType0C when `cid`) ----

const dictNumber = (v) => smallNumber(v) ?? [29, ...u32(v)];
// An offset always takes five bytes, so that a dictionary's size does not
// depend on where things end up.
const dictOffset = (v) => [29, ...u32(v)];

function dict(entries) {
  const out = [];
  for (const [operands, op] of entries) {
    for (const o of operands) out.push(...(typeof o === "object" ? o : dictNumber(o)));
    out.push(...(Array.isArray(op) ? op : [op]));
  }
  return Uint8Array.from(out);
}

function index(items) {
  if (items.length === 0) return Uint8Array.of(0, 0);
  const total = items.reduce((n, i) => n + i.length, 0) + 1;
  const offSize = total < 0x100 ? 1 : total < 0x10000 ? 2 : total < 0x1000000 ? 3 : 4;
  const head = [...u16(items.length), offSize];
  let offset = 1;
  const put = (v) => {
    for (let b = offSize - 1; b >= 0; b--) head.push((v >>> (8 * b)) & 0xff);
  };
  put(offset);
  for (const item of items) put((offset += item.length));
  return concat([Uint8Array.from(head), ...items]);
}

const BBOX = [-80, -10, 760, 710];

export function cffFont(name, { cid = false } = {}) {
  const glyphs = [];
  for (let k = 0; k <= GLYPHS; k++) glyphs.push(charstring(k, true));
  const priv = dict([
    [[-15, 15, 700, 15], 6], // BlueValues, each relative to the last
    [[80], 10], // StdHW
    [[80], 11], // StdVW
    [[600], 20], // defaultWidthX
    [[0], 21], // nominalWidthX
  ]);
  // Glyph k is CID k, or the standard string of capital letter k.
  const charset = Uint8Array.from([0, ...glyphs.slice(1).flatMap((_, i) => u16(cid ? i + 1 : 34 + i))]);
  const fdSelect = Uint8Array.from([0, ...glyphs.map(() => 0)]);
  const strings = cid ? ["Adobe", "Identity"].map(latin1) : [];

  const top = (at) =>
    dict(
      cid
        ? [
            [[391, 392, 0], [12, 30]], // ROS: Adobe-Identity-0
            [[GLYPHS + 1], [12, 34]], // CIDCount
            [BBOX, 5],
            [[dictOffset(at.charset)], 15],
            [[dictOffset(at.fdArray)], [12, 36]],
            [[dictOffset(at.fdSelect)], [12, 37]],
            [[dictOffset(at.charStrings)], 17],
          ]
        : [
            [BBOX, 5],
            [[dictOffset(at.charset)], 15],
            [[dictOffset(at.charStrings)], 17],
            [[priv.length, dictOffset(at.priv)], 18],
          ],
    );
  const fdArray = (at) => index([dict([[[priv.length, dictOffset(at.priv)], 18]])]);

  const header = Uint8Array.of(1, 0, 4, 4);
  const layout = (at) => {
    const parts = [header, index([latin1(name)]), index([top(at)]), index(strings), index([])];
    const placed = {};
    let offset = parts.reduce((n, p) => n + p.length, 0);
    const place = (key, bytes) => {
      placed[key] = offset;
      parts.push(bytes);
      offset += bytes.length;
    };
    place("charStrings", index(glyphs));
    place("charset", charset);
    if (cid) {
      place("fdSelect", fdSelect);
      place("fdArray", fdArray(at));
    }
    place("priv", priv);
    return { bytes: concat(parts), placed };
  };
  // Sizes do not depend on offsets: a first pass finds them.
  const zero = { charStrings: 0, charset: 0, fdSelect: 0, fdArray: 0, priv: 0 };
  return layout(layout(zero).placed).bytes;
}

// ---- Type 1 (FontFile: clear part, eexec part, trailer) ----

function encrypt(plain, r, skip) {
  const out = new Uint8Array(skip + plain.length);
  const src = concat([new Uint8Array(skip), plain]);
  for (let i = 0; i < src.length; i++) {
    const c = src[i] ^ (r >> 8);
    out[i] = c;
    r = ((c + r) * 52845 + 22719) & 0xffff;
  }
  return out;
}

export function type1Font(name) {
  const letters = Array.from({ length: GLYPHS }, (_, i) => String.fromCharCode(65 + i));
  const clear = latin1(
    `%!PS-AdobeFont-1.0: ${name} 001.000\n` +
      "11 dict begin\n" +
      `/FontInfo 2 dict dup begin /FullName (${name}) readonly def /Weight (Regular) readonly def end readonly def\n` +
      `/FontName /${name} def\n/PaintType 0 def\n/FontType 1 def\n` +
      "/FontMatrix [0.001 0 0 0.001 0 0] readonly def\n" +
      `/FontBBox {${BBOX.join(" ")}} readonly def\n` +
      "/Encoding 256 array\n0 1 255 {1 index exch /.notdef put} for\n" +
      letters.map((l) => `dup ${l.charCodeAt(0)} /${l} put\n`).join("") +
      "readonly def\ncurrentdict end\ncurrentfile eexec\n",
  );
  const glyph = (glyphName, k) => {
    const cs = encrypt(charstring(k, false), 4330, 4);
    return [latin1(`/${glyphName} ${cs.length} RD `), cs, latin1(" ND\n")];
  };
  const priv = concat([
    latin1(
      "dup /Private 8 dict dup begin\n" +
        "/RD{string currentfile exch readstring pop}executeonly def\n" +
        "/ND{noaccess def}executeonly def\n/NP{noaccess put}executeonly def\n" +
        "/BlueValues [-15 0 700 715] ND\n/StdHW [80] ND\n/StdVW [80] ND\n/MinFeature {16 16} ND\n" +
        `/password 5839 def\n2 index /CharStrings ${GLYPHS + 1} dict dup begin\n`,
    ),
    ...glyph(".notdef", 0),
    ...letters.flatMap((l, i) => glyph(l, i + 1)),
    latin1("end\nend\nreadonly put\nnoaccess put\ndup /FontName get exch definefont pop\nmark currentfile closefile\n"),
  ]);
  const secret = encrypt(priv, 55665, 4);
  const trailer = latin1(`${"0".repeat(64)}\n`.repeat(8) + "cleartomark\n");
  return { bytes: concat([clear, secret, trailer]), lengths: [clear.length, secret.length, trailer.length] };
}

// ---- TrueType (FontFile2), as office documents embed their fonts ----

// Glyph `k`'s outline as quadratic contours: [x, y, onCurve] points.
function quadContours(k) {
  const { w, inner, bulge } = shape(k);
  return [
    [
      [50, 0, true],
      [w - 50, 0, true],
      [w - 50 + bulge, 350, false],
      [w - 50, 700, true],
      [50, 700, true],
      [50 - bulge, 350, false],
    ],
    [
      [150, 150, true],
      [150, 550, true],
      [150 + inner, 550, true],
      [150 + inner, 150, true],
    ],
  ];
}

const i16 = (v) => u16(v & 0xffff);

function glyf(k) {
  if (k === 0) return new Uint8Array(0);
  const contours = quadContours(k);
  const points = contours.flat();
  const xs = points.map((p) => p[0]);
  const ys = points.map((p) => p[1]);
  const out = [...i16(contours.length), ...i16(Math.min(...xs)), ...i16(Math.min(...ys)), ...i16(Math.max(...xs)), ...i16(Math.max(...ys))];
  let end = -1;
  for (const c of contours) out.push(...u16((end += c.length)));
  out.push(0, 0); // no instructions
  for (const p of points) out.push(p[2] ? 1 : 0); // two-byte deltas follow
  for (const axis of [0, 1]) {
    let last = 0;
    for (const p of points) {
      out.push(...i16(p[axis] - last));
      last = p[axis];
    }
  }
  while (out.length % 4) out.push(0);
  return Uint8Array.from(out);
}

function checksum(bytes) {
  let sum = 0;
  for (let i = 0; i < bytes.length; i += 4) {
    sum = (sum + (((bytes[i] << 24) | ((bytes[i + 1] ?? 0) << 16) | ((bytes[i + 2] ?? 0) << 8) | (bytes[i + 3] ?? 0)) >>> 0)) >>> 0;
  }
  return sum;
}

// A font with glyphs A–Z and a Windows Unicode character map.
export function trueTypeFont() {
  const count = GLYPHS + 1;
  const glyphs = Array.from({ length: count }, (_, k) => glyf(k));
  const loca = [];
  let at = 0;
  for (const g of glyphs) {
    loca.push(...u32(at));
    at += g.length;
  }
  loca.push(...u32(at));
  const maxPoints = Math.max(...Array.from({ length: GLYPHS }, (_, k) => quadContours(k + 1).flat().length));
  const width = (k) => (k === 0 ? 500 : glyphWidth(k));
  const tables = {
    head: [
      ...u32(0x00010000), ...u32(0x00010000), ...u32(0), ...u32(0x5f0f3cf5), ...u16(3), ...u16(EM),
      ...new Array(16).fill(0), ...BBOX.flatMap(i16), ...u16(0), ...u16(8), ...i16(2), ...i16(1), ...i16(0),
    ],
    hhea: [
      ...u32(0x00010000), ...i16(710), ...i16(-10), ...i16(0), ...u16(760), ...i16(-80), ...i16(0), ...i16(760),
      ...i16(1), ...i16(0), ...i16(0), ...new Array(8).fill(0), ...i16(0), ...u16(count),
    ],
    maxp: [...u32(0x00010000), ...u16(count), ...u16(maxPoints), ...u16(2), ...new Array(4).fill(0), ...u16(2), ...new Array(16).fill(0)],
    hmtx: Array.from({ length: count }, (_, k) => [...u16(width(k)), ...i16(k ? Math.min(...quadContours(k).flat().map((p) => p[0])) : 0)]).flat(),
    loca,
    glyf: [...concat(glyphs)],
    cmap: [
      ...u16(0), ...u16(1), ...u16(3), ...u16(1), ...u32(12),
      // Format 4, two segments: A–Z to glyphs 1–26, and the closing one.
      ...u16(4), ...u16(32), ...u16(0), ...u16(4), ...u16(4), ...u16(1), ...u16(0),
      ...u16(0x40 + GLYPHS), ...u16(0xffff), ...u16(0), ...u16(0x41), ...u16(0xffff),
      ...i16(1 - 0x41), ...i16(1), ...u16(0), ...u16(0),
    ],
    post: [...u32(0x00030000), ...u32(0), ...i16(-100), ...i16(50), ...new Array(20).fill(0)],
  };
  const tags = Object.keys(tables).sort();
  const n = tags.length;
  const log = Math.floor(Math.log2(n));
  const dir = [...u32(0x00010000), ...u16(n), ...u16(16 << log), ...u16(log), ...u16(n * 16 - (16 << log))];
  let offset = 12 + n * 16;
  const bodies = [];
  for (const tag of tags) {
    const body = Uint8Array.from(tables[tag]);
    dir.push(...latin1(tag), ...u32(checksum(body)), ...u32(offset), ...u32(body.length));
    const padded = new Uint8Array((body.length + 3) & ~3);
    padded.set(body);
    bodies.push(padded);
    offset += padded.length;
  }
  return concat([Uint8Array.from(dir), ...bodies]);
}
