import { test } from "node:test";
import assert from "node:assert/strict";
import {
  normRotation,
  moveKeys,
  moveBy,
  rangeText,
  extractName,
  pdfName,
  isPdfBytes,
  clickSelection,
  packPages,
  packedBuffers,
  unpackPages,
} from "../src/js/model/model.js";

const list = (s) => [...s].map((key) => ({ key }));
const keys = (pages) => pages.map((p) => p.key).join("");

test("rotation is normalised to a quarter turn", () => {
  const cases = [[0, 0], [90, 90], [360, 0], [450, 90], [-90, 270], [-450, 270], [180, 180], [89, 90], ["x", 0]];
  for (const [input, want] of cases) assert.equal(normRotation(input), want, `${input}`);
});

test("moving pages keeps the moved ones together and in order", () => {
  const cases = [
    // pages, moved keys, before, result
    ["abcd", "a", 3, "bcad"],
    ["abcd", "d", 1, "adbc"],
    ["abcd", "a", 0, "abcd"],
    ["abcd", "a", 4, "bcda"],
    ["abcdef", "bd", 6, "acefbd"],
    ["abcdef", "be", 0, "beacdf"],
    ["abcdef", "ce", 2, "abcedf"],
    ["abcd", "", 2, "abcd"],
  ];
  for (const [pages, moved, before, want] of cases) {
    const src = list(pages);
    const out = moveKeys(src, new Set(moved), before);
    assert.equal(keys(out), want, `${moved} before ${before} in ${pages}`);
    assert.equal(keys(src), pages, "input unchanged");
  }
});

test("moving by a step is clamped to the list", () => {
  assert.equal(keys(moveBy(list("abcd"), 0, 1)), "bacd");
  assert.equal(keys(moveBy(list("abcd"), 0, -1)), "abcd");
  assert.equal(keys(moveBy(list("abcd"), 3, 5)), "abcd");
  assert.equal(keys(moveBy(list("abcd"), 2, -2)), "cabd");
});

test("page ranges and names of extracted documents", () => {
  assert.equal(rangeText([1, 2, 3, 5, 7, 8]), "1-3,5,7-8");
  assert.equal(rangeText([4, 2, 2]), "2,4");
  assert.equal(extractName("Report.PDF", [2, 3]), "Report-p2-3.pdf");
  assert.equal(extractName("notes", [1]), "notes-p1.pdf");
  assert.equal(pdfName("  "), "documento.pdf");
  assert.equal(pdfName("a.b"), "a.b.pdf");
});

test("PDF signature is found only in the first KiB", () => {
  const enc = (s) => new TextEncoder().encode(s);
  assert.equal(isPdfBytes(enc("%PDF-1.7\n")), true);
  assert.equal(isPdfBytes(enc("junk\n%PDF-1.4")), true);
  assert.equal(isPdfBytes(enc("%PDF")), false);
  assert.equal(isPdfBytes(enc("")), false);
  assert.equal(isPdfBytes(enc(`${"x".repeat(2000)}%PDF-1.4`)), false);
  assert.equal(isPdfBytes(enc("<html>")), false);
});

test("click selection: only, toggle and range", () => {
  const pages = list("abcde");
  const sel = (s) => [...s].sort().join("");
  assert.equal(sel(clickSelection(pages, new Set("ab"), "a", "c", "only")), "c");
  assert.equal(sel(clickSelection(pages, new Set("ab"), "a", "c", "toggle")), "abc");
  assert.equal(sel(clickSelection(pages, new Set("ab"), "a", "b", "toggle")), "a");
  assert.equal(sel(clickSelection(pages, new Set(), "d", "b", "range")), "bcd");
  assert.equal(sel(clickSelection(pages, new Set(), null, "b", "range")), "b");
});

test("a page list packed for the engine comes back as the pages it was made of, its arrays handed over whole", () => {
  const pages = [
    { key: "p1", src: "s1", index: 4, rotation: 0 },
    { key: "p2", src: "s2", index: 0, rotation: 270 },
    { key: "p3", src: null, index: -1, rotation: 90, blank: [612, 792.5] },
    { key: "p4", src: "s1", index: 4, rotation: 180 },
    { key: "p5", src: "s1", index: 99999 },
  ];
  const packed = packPages(pages);
  assert.deepEqual(packed.srcs, ["s1", "s2"]);
  const moved = structuredClone(packed, { transfer: packedBuffers(packed) });
  assert.equal(packed.src.length, 0, "handed over, not copied");
  assert.deepEqual(
    unpackPages(moved),
    pages.map((p) => ({ src: p.src, index: p.index, rotation: p.rotation || 0, blank: p.blank })),
  );
  assert.deepEqual(unpackPages(packPages([])), []);
});
