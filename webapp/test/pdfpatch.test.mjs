// The reader and writer of written documents, on the syntax that trips
// simple parsers.
import { test } from "node:test";
import assert from "node:assert/strict";
import { PdfSyntaxError } from "../src/js/engine/pdfsyntax.js";
import { parsePdfValue, decodeString, textString, byteString, destArray, WrittenPdf, KeptObjects } from "../src/js/engine/pdfpatch.js";
import { latin1 } from "../src/js/engine/pdfbytes.js";

test("values: references, numbers, nested strings, comments", () => {
  const v = parsePdfValue("<< /A [1 0 R 2 0 3 R] /S (a (b) \\) c) /H <41 42> %note\n /N /Na#20me /F -.5 >>");
  // "2 0 3 R": the number 2, then the reference 0 3 R.
  assert.deepEqual(
    v.map.get("A").items.map((x) => (x.t === "ref" ? `ref ${x.num} ${x.gen}` : `${x.t} ${x.v}`)),
    ["ref 1 0", "num 2", "ref 0 3"],
  );
  assert.equal(v.map.get("S").raw, "(a (b) \\) c)");
  assert.equal(v.map.get("H").raw, "<41 42>");
  assert.equal(v.map.get("N").v, "Na#20me");
  assert.equal(v.map.get("F").v, -0.5);
});

test("hostile written documents: nesting past a hundred levels and a /Size past the document's length are refused as syntax", () => {
  for (const text of ["[".repeat(100_000), "<< /A ".repeat(50_000)]) {
    assert.throws(() => parsePdfValue(text), (e) => e instanceof PdfSyntaxError && /nested too deep/.test(e.message));
  }
  assert.equal(parsePdfValue(`${"[".repeat(90)}1${"]".repeat(90)}`).t, "array");
  const doc = (size) =>
    Uint8Array.from(`%PDF-1.7\n1 0 obj\n<< /Type /Catalog >>\nendobj\nxref\n0 2\n0000000000 65535 f \n0000000009 00000 n \ntrailer\n<< /Size ${size} /Root 1 0 R >>\nstartxref\n45\n%%EOF\n`, (c) => c.charCodeAt(0));
  assert.equal(new WrittenPdf([doc(2)]).object(1).map.get("Type").v, "Catalog");
  assert.throws(() => new WrittenPdf([doc(50_000_000)]), /bad \/Size/);
});

test("string decoding: escapes, octal, line continuation, hex, UTF-16", () => {
  for (const [raw, text] of [
    ["(page.1)", "page.1"],
    ["(a\\(b\\)\\\\c)", "a(b)\\c"],
    ["(\\101\\60x)", "A0x"],
    ["(one\\\ntwo)", "onetwo"],
    ["<706167652E31>", "page.1"],
    ["<FEFF00E9>", "é"],
  ]) {
    assert.equal(decodeString(raw), text, raw);
  }
});

test("writing: titles, names and destinations", () => {
  assert.equal(textString("Intro (1)"), "(Intro \\(1\\))");
  assert.equal(textString("Ünïcode"), "<FEFF00DC006E00EF0063006F00640065>");
  assert.equal(byteString("sec\n1"), "(sec\\0121)");
  assert.equal(byteString("日本"), null);
  assert.equal(destArray(7, { kind: "XYZ", params: [0, 500.25, null] }), "[7 0 R /XYZ 0 500.25 null]");
  assert.equal(destArray(7, { kind: "FitH", params: [] }), "[7 0 R /FitH 0]");
  assert.equal(destArray(7, null), "[7 0 R /Fit]");
});

test("objects whose closing >> straddles the end of a read are read whole", { timeout: 10000 }, () => {
  // Each object is padded so that its last ">>" starts at byte 511 of the
  // first 512 read from its offset.
  const pad = (head, tail) => {
    const fill = 511 - head.length - " /Pad ()".length - tail.length;
    return `${head} /Pad (${"x".repeat(fill)})${tail}>>`;
  };
  const bodies = [
    "<< /Type /Catalog /Pages 2 0 R >>",
    "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    pad("3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [4 0 R]", " ").slice("3 0 obj\n".length),
    pad("4 0 obj\n<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /A << /S /GoTo /D (sec.1) >>", " ").slice("4 0 obj\n".length),
  ];
  let text = "%PDF-1.7\n";
  const offsets = bodies.map((body, i) => {
    const at = text.length;
    text += `${i + 1} 0 obj\n${body}\nendobj\n`;
    return at;
  });
  const xref = text.length;
  text += `xref\n0 5\n0000000000 65535 f\r\n${offsets.map((o) => `${String(o).padStart(10, "0")} 00000 n\r\n`).join("")}`;
  text += `trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  const bytes = Uint8Array.from(text, (c) => c.charCodeAt(0));
  assert.equal(text.slice(offsets[2] + 511, offsets[2] + 513), ">>");
  const pdf = new WrittenPdf([bytes.subarray(0, 700), bytes.subarray(700)]);
  assert.deepEqual(pdf.pageNums(), [3]);
  assert.deepEqual(pdf.internalLinks(3), [{ num: 4, index: 0, name: "sec.1" }]);
  assert.equal(pdf.object(4).map.get("Subtype").v, "Link");
});

test("string objects decode to their text: plain, escaped, octal, hexadecimal, UTF-16", () => {
  const cases = [
    ["(page.12)", "page.12"],
    ["()", ""],
    ["(a\\(b\\)c\\\\d)", "a(b)c\\d"],
    ["(line\\nnext\\ttab)", "line\nnext\ttab"],
    ["(\\101\\102C)", "ABC"],
    ["(split\\\nline)", "splitline"],
    ["<706167652E31>", "page.1"],
    ["<70 61 6>", "pa`"],
    ["<FEFF00E9006C00E8>", "élè"],
    ["(\\376\\377\\000A)", "A"],
  ];
  for (const [raw, text] of cases) assert.equal(decodeString(raw), text, raw);
});

test("latin1 reads short and long byte runs alike", () => {
  const bytes = Uint8Array.from({ length: 20000 }, (_, i) => 32 + (i % 200));
  for (const [from, to] of [[0, 0], [5, 6], [10, 74], [10, 75], [0, 20000], [8190, 8200]]) {
    assert.equal(latin1(bytes, from, to), String.fromCharCode(...bytes.subarray(from, to)), `${from}-${to}`);
  }
});

test("kept objects are read back whole by where they were written, across blocks; nothing else is found", () => {
  const kept = new KeptObjects(64);
  const bytes = (n, seed) => Uint8Array.from({ length: n }, (_, i) => (i * 7 + seed) & 0xff);
  // [written at, length, appended in how many parts]; gaps between them are
  // objects not kept.
  const table = [
    [0, 10, 1],
    [30, 40, 2], // does not fit beside the first: starts a block
    [70, 60, 3],
    [500, 200, 2], // larger than a block
    [900, 1, 1],
  ];
  const made = [];
  for (const [pos, n, parts] of table) {
    const b = bytes(n, pos);
    kept.begin();
    for (let k = 0; k < parts; k++) kept.append(b, Math.floor((k * n) / parts), Math.floor(((k + 1) * n) / parts));
    kept.close(pos);
    made.push([pos, b]);
  }
  kept.length = 1000;
  for (const [pos, b] of made) {
    assert.deepEqual(kept.bytes(pos, pos + 10_000), b, `object at ${pos}`);
    assert.deepEqual(kept.bytes(pos + 1, pos + 3), b.subarray(1, 3));
    const into = new Uint8Array(b.length);
    kept.copy(into, pos);
    assert.deepEqual(into, b);
    assert.ok(kept.has(pos) && kept.has(pos + b.length - 1));
  }
  for (const gap of [10, 29, 130, 499, 700, 901, 5000]) {
    assert.equal(kept.has(gap), false, `${gap}`);
    assert.equal(kept.bytes(gap, gap + 5).length, 0);
  }
});
