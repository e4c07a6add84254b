// A document made to exercise what real PDFs make the engine do: compressed
// content, dense text with kerning in the standard fonts and in embedded
// ones of each kind (CFF, CID-keyed CFF, Type 1, TrueType), curves filled and
// stroked, dashes, clipping, colour spaces, a shading and images (colour,
// palette, stencil). Drawing it a few times before the user's first file
// lets the WebAssembly engine compile its hot paths while the app is idle;
// drawn cold, the first screen of a large manual takes several times longer.
// It is written once, into the web root as warmup.pdf, when the web root is
// assembled (write.mjs); the worker only fetches it.

import { writePdf } from "../src/js/engine/fixture.js";
import { GLYPHS, glyphWidth, cffFont, type1Font, trueTypeFont } from "./fonts.js";

const FONTS = ["Times-Roman", "Helvetica", "Courier", "Times-Italic", "Helvetica-Bold", "Times-Bold"];
// The embedded fonts follow the standard ones; the first is CID-keyed.
const EMBEDDED = ["QWARMA+QuibraWarmCID", "QWARMB+QuibraWarmCFF", "QWARMC+QuibraWarmT1", "QWARMD+QuibraWarmTT"];
const FONT_COUNT = FONTS.length + EMBEDDED.length;
// The kinds of embedded font, in EMBEDDED's order. A document made without
// some (the benchmark weighs what each is worth) sets their lines in the
// standard fonts instead.
export const FONT_KINDS = ["cid", "cff", "type1", "truetype"];
const WORDS = "the quick brown fox jumps over a lazy dog while zephyrs blow vexing daft Jim".split(" ");

async function deflate(bytes) {
  const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream("deflate"));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

const ascii = (s) => Uint8Array.from(s, (c) => c.charCodeAt(0));

// A word as a string of font `font`: the embedded fonts have capitals only,
// and no space (the kerning after each word spaces them).
function shown(word, font) {
  if (font <= FONTS.length) return `(${word} )`;
  const caps = word.toUpperCase().replace(/[^A-Z]/g, "");
  if (font === FONTS.length + 1) {
    const cids = [...caps].map((c) => (c.charCodeAt(0) - 64).toString(16).padStart(4, "0"));
    return `<${cids.join("")}> -250`;
  }
  return `(${caps}) -250`;
}

function pageContent(n, w, h, kinds) {
  const out = [];
  // Text: a column of lines in turn in each font, with kerning arrays.
  out.push("q 0 0 0 rg BT");
  let y = h - 40;
  for (let line = 0; y > 200; line++, y -= 11) {
    let font = 1 + ((line + n) % FONT_COUNT);
    if (font > FONTS.length && !kinds.includes(FONT_KINDS[font - FONTS.length - 1])) font = 1 + ((line + n) % FONTS.length);
    const words = [];
    for (let k = 0; k < 9; k++) words.push(WORDS[(line * 7 + k * 3 + n) % WORDS.length]);
    const kerned = words.map((word, k) => `${shown(word, font)} ${k % 3 ? -15 : 20}`).join(" ");
    out.push(`/F${font} ${8 + (line % 3)} Tf 1 0 0 1 36 ${y} Tm [${kerned}] TJ`);
  }
  out.push("ET Q");
  // Curves, filled (even-odd) and stroked with joins and dashes.
  for (let k = 0; k < 12; k++) {
    const x = 40 + k * 40;
    out.push(`q ${(k % 4) / 4} 0.4 ${1 - (k % 3) / 3} rg ${k % 2} 0 0 1 K 1.${k} w [${3 + k} 2] 0 d ${k % 3} j`);
    out.push(`${x} 60 m ${x + 30} 160 ${x - 20} 20 ${x + 25} 140 c ${x + 5} 180 l ${x - 5} 100 ${x + 35} 90 ${x} 60 c B*`);
    out.push("Q");
  }
  // A clipped shading and the image.
  out.push(`q 300 80 m 560 80 l 430 190 l h W n /Sh1 sh Q`);
  out.push(`q 120 0 0 90 ${w - 170} ${h - 150} cm /Im1 Do Q`);
  // Map tiles and scans: a palette image and a stencil, drawn smaller
  // than they are.
  out.push(`q 60 0 0 60 ${w - 170} ${h - 230} cm /Im2 Do Q`);
  out.push(`q 0.2 0.4 0.2 rg 70 0 0 70 ${w - 100} ${h - 240} cm /Im3 Do Q`);
  out.push(`q 0.5 g 0 0.2 0.8 0.1 k 36 20 ${w - 72} 12 re f Q`);
  return out.join("\n");
}

function image() {
  const size = 64;
  const rows = new Uint8Array(size * (1 + size * 3));
  for (let y = 0; y < size; y++) {
    const row = y * (1 + size * 3);
    rows[row] = 2; // PNG "up" predictor
    for (let x = 0; x < size * 3; x++) rows[row + 1 + x] = y === 0 ? (x * 5) & 0xff : (x ^ y) & 3;
  }
  return rows;
}

const FLAGS_SYMBOLIC = 4;
const FLAGS_NONSYMBOLIC = 32;

function descriptor(name, flags, file) {
  return (
    `<< /Type /FontDescriptor /FontName /${name} /Flags ${flags} /FontBBox [-80 -10 760 710] /ItalicAngle 0 ` +
    `/Ascent 710 /Descent -10 /CapHeight 700 /StemV 80 ${file} >>`
  );
}

// Adds the embedded fonts of these kinds; returns their object numbers in
// EMBEDDED's order, null for a kind left out.
async function embeddedFonts(add, kinds) {
  const [cidName, cffName, t1Name, ttName] = EMBEDDED;
  const widths = Array.from({ length: GLYPHS }, (_, i) => glyphWidth(i + 1));
  const simple = (name, desc, subtype = "Type1") =>
    add(
      `<< /Type /Font /Subtype /${subtype} /BaseFont /${name} /FirstChar 65 /LastChar ${64 + GLYPHS} ` +
        `/Widths [${widths.join(" ")}] /Encoding /WinAnsiEncoding /FontDescriptor ${desc} 0 R >>`,
    );

  const ids = [null, null, null, null];
  if (kinds.includes("cid")) ids[0] = await cidFont(add, cidName, widths);
  if (kinds.includes("cff")) {
    const cff = await deflate(cffFont(cffName.split("+")[1]));
    const cffFile = add(`<< /Subtype /Type1C /Filter /FlateDecode /Length ${cff.length} >>`, cff);
    ids[1] = simple(cffName, add(descriptor(cffName, FLAGS_NONSYMBOLIC, `/FontFile3 ${cffFile} 0 R`)));
  }
  if (kinds.includes("type1")) {
    const t1 = type1Font(t1Name.split("+")[1]);
    const t1Bytes = await deflate(t1.bytes);
    const [l1, l2, l3] = t1.lengths;
    const t1File = add(`<< /Length1 ${l1} /Length2 ${l2} /Length3 ${l3} /Filter /FlateDecode /Length ${t1Bytes.length} >>`, t1Bytes);
    ids[2] = simple(t1Name, add(descriptor(t1Name, FLAGS_NONSYMBOLIC, `/FontFile ${t1File} 0 R`)));
  }
  if (kinds.includes("truetype")) {
    const tt = trueTypeFont();
    const ttBytes = await deflate(tt);
    const ttFile = add(`<< /Length1 ${tt.length} /Filter /FlateDecode /Length ${ttBytes.length} >>`, ttBytes);
    ids[3] = simple(ttName, add(descriptor(ttName, FLAGS_NONSYMBOLIC, `/FontFile2 ${ttFile} 0 R`)), "TrueType");
  }
  return ids;
}

// The CID-keyed CFF font as a Type 0 font with its Unicode map.
async function cidFont(add, cidName, widths) {
  const cid = await deflate(cffFont(cidName.split("+")[1], { cid: true }));
  const cidFile = add(`<< /Subtype /CIDFontType0C /Filter /FlateDecode /Length ${cid.length} >>`, cid);
  const cidDesc = add(descriptor(cidName, FLAGS_SYMBOLIC, `/FontFile3 ${cidFile} 0 R`));
  const descendant = add(
    `<< /Type /Font /Subtype /CIDFontType0 /BaseFont /${cidName} ` +
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> " +
      `/FontDescriptor ${cidDesc} 0 R /DW 600 /W [1 [${widths.join(" ")}]] >>`,
  );
  // CIDs 1–26 are the capitals, as in TeX's output a map says so.
  const cmap = await deflate(
    ascii(
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n" +
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n" +
        "/CMapName /Adobe-Identity-UCS def /CMapType 2 def\n" +
        "1 begincodespacerange <0000> <FFFF> endcodespacerange\n" +
        `1 beginbfrange <0001> <${GLYPHS.toString(16).padStart(4, "0")}> <0041> endbfrange\n` +
        "endcmap CMapName currentdict /CMap defineresource pop end end\n",
    ),
  );
  const toUnicode = add(`<< /Filter /FlateDecode /Length ${cmap.length} >>`, cmap);
  return add(
    `<< /Type /Font /Subtype /Type0 /BaseFont /${cidName} /Encoding /Identity-H ` +
      `/DescendantFonts [${descendant} 0 R] /ToUnicode ${toUnicode} 0 R >>`,
  );
}

// 128 × 128: palette indices (8 bits) and a stencil (1 bit).
const TILE = 128;
function paletteImage() {
  const px = new Uint8Array(TILE * TILE);
  for (let y = 0; y < TILE; y++) for (let x = 0; x < TILE; x++) px[y * TILE + x] = ((x >> 3) * 7 + (y >> 2) * 13) & 0xff;
  return px;
}
function palette() {
  const hex = [];
  for (let i = 0; i < 256; i++) hex.push([i, (i * 3) & 0xff, 255 - i].map((c) => c.toString(16).padStart(2, "0")).join(""));
  return hex.join("");
}
function stencil() {
  const rows = new Uint8Array((TILE / 8) * TILE);
  for (let y = 0; y < TILE; y++) {
    for (let x = 0; x < TILE; x++) {
      const ink = (x - 64) ** 2 + (y - 64) ** 2 < 3600 && ((x + y) >> 3) % 2 === 0;
      if (ink) rows[y * (TILE / 8) + (x >> 3)] |= 0x80 >> (x & 7);
    }
  }
  return rows;
}

// The document's bytes (a few pages, about 30 KB), with embedded fonts of
// these kinds (FONT_KINDS).
export async function makeWarmUpPdf(pageCount = 3, { kinds = FONT_KINDS } = {}) {
  const [w, h] = [612, 792];
  const objects = []; // [header text, stream bytes or null]
  const add = (head, data = null) => objects.push([head, data]);
  const fonts = FONTS.map((name) => add(`<< /Type /Font /Subtype /Type1 /BaseFont /${name} /Encoding /WinAnsiEncoding >>`));
  fonts.push(...(await embeddedFonts(add, kinds)));
  const shading = add(
    "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [300 80 560 190] /Extend [true true] " +
      "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0.8 0.2] /C1 [0.1 0.3 0.9] /N 1 >> >>",
  );
  const img = await deflate(image());
  const picture = add(
    "<< /Type /XObject /Subtype /Image /Width 64 /Height 64 /ColorSpace /DeviceRGB /BitsPerComponent 8 " +
      `/Filter /FlateDecode /DecodeParms << /Predictor 12 /Colors 3 /Columns 64 >> /Length ${img.length} >>`,
    img,
  );
  const tile = await deflate(paletteImage());
  const mapTile = add(
    `<< /Type /XObject /Subtype /Image /Width ${TILE} /Height ${TILE} /BitsPerComponent 8 ` +
      `/ColorSpace [/Indexed /DeviceRGB 255 <${palette()}>] /Filter /FlateDecode /Length ${tile.length} >>`,
    tile,
  );
  const mask = await deflate(stencil());
  const scan = add(
    `<< /Type /XObject /Subtype /Image /Width ${TILE} /Height ${TILE} /ImageMask true /BitsPerComponent 1 ` +
      `/Decode [1 0] /Filter /FlateDecode /Length ${mask.length} >>`,
    mask,
  );
  const resources =
    `<< /Font << ${fonts.map((id, i) => (id === null ? "" : `/F${i + 1} ${id} 0 R`)).join(" ")} >> ` +
    `/Shading << /Sh1 ${shading} 0 R >> /XObject << /Im1 ${picture} 0 R /Im2 ${mapTile} 0 R /Im3 ${scan} 0 R >> >>`;
  const pagesId = objects.length + 1 + pageCount * 2;
  const kids = [];
  for (let n = 0; n < pageCount; n++) {
    const content = await deflate(ascii(pageContent(n, w, h, kinds)));
    const stream = add(`<< /Filter /FlateDecode /Length ${content.length} >>`, content);
    kids.push(add(`<< /Type /Page /Parent ${pagesId} 0 R /MediaBox [0 0 ${w} ${h}] /Resources ${resources} /Contents ${stream} 0 R >>`));
  }
  add(`<< /Type /Pages /Kids [${kids.map((k) => `${k} 0 R`).join(" ")}] /Count ${pageCount} >>`);
  const catalog = add(`<< /Type /Catalog /Pages ${pagesId} 0 R >>`);

  return writePdf(
    objects.map(([head, data]) => (data ? [head, data] : head)),
    `/Root ${catalog} 0 R`,
  );
}
