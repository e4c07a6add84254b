// The reader and writer of written documents, on the syntax that trips
// simple parsers.
import { test } from "node:test";
import assert from "node:assert/strict";
import { parsePdfValue, decodeString, textString, byteString, destArray } from "../src/js/pdfpatch.js";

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
