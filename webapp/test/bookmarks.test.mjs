// Split by bookmarks: where the parts start, what they are called.
import { test } from "node:test";
import assert from "node:assert/strict";
import { bookmarkParts, safeBase, uniqueNames } from "../src/js/model/bookmarks.js";

const doc = (src, n) => Array.from({ length: n }, (_, i) => ({ key: i + 1, src, index: i }));

test("file names from titles: nothing that makes a path or hides a file, bounded, unique", () => {
  const cases = [
    ["Chapter 1: Intro", "Chapter 1_ Intro"],
    ["../../etc/passwd", "_.._etc_passwd"],
    ["a/b\\c", "a_b_c"],
    ["  .hidden.  ", "hidden"],
    ["tab\there\nnew\u0000line\u202Eevil", "tab here new_line_evil"],
    ["Über größe – 日本語 ✓", "Über größe – 日本語 ✓"],
    ["...", ""],
    ["", ""],
    [null, ""],
  ];
  for (const [title, want] of cases) assert.equal(safeBase(title), want, JSON.stringify(title));
  const long = "😀".repeat(300);
  const cut = safeBase(long);
  assert.equal(Array.from(cut).length, 120);
  assert.ok(cut.endsWith("😀"), "no half of a surrogate pair at the end");
  assert.deepEqual(uniqueNames(["A", "a", "", "A", "B"], (k) => `doc-${k + 1}`), ["A.pdf", "a (2).pdf", "doc-3.pdf", "A (3).pdf", "B.pdf"]);
});

test("one part per top-level bookmark, from its page to the next one's", () => {
  const pages = doc("s", 10);
  const outline = new Map([
    [
      "s",
      [
        { title: "Intro", page: 2 },
        { title: "Body", page: 5 },
        // On the same page as another: marks nothing of its own.
        { title: "Also body", page: 5 },
        { title: "Nowhere", page: -1 },
        { title: "End/notes", page: 8 },
      ],
    ],
  ]);
  assert.deepEqual(bookmarkParts(pages, outline, "manual.pdf"), [
    { name: "manual-p1-2.pdf", from: 0, to: 2 },
    { name: "Intro.pdf", from: 2, to: 5 },
    { name: "Body.pdf", from: 5, to: 8 },
    { name: "End_notes.pdf", from: 8, to: 10 },
  ]);
});

test("bookmarks follow their pages in an edited document; those whose page went mark nothing", () => {
  // Pages of source s in the order 4,5,0,1,2 (3 deleted), then one of t.
  const pages = [4, 5, 0, 1, 2].map((index, i) => ({ key: i, src: "s", index }));
  pages.push({ key: 9, src: "t", index: 0 }, { key: 10, src: null, index: -1, blank: [10, 10] });
  const outline = new Map([
    ["s", [{ title: "A", page: 0 }, { title: "B", page: 3 }, { title: "C", page: 4 }]],
    ["t", [{ title: "A", page: 0 }]],
  ]);
  assert.deepEqual(bookmarkParts(pages, outline, "x.pdf"), [
    { name: "C.pdf", from: 0, to: 2 },
    { name: "A.pdf", from: 2, to: 5 },
    { name: "A (2).pdf", from: 5, to: 7 },
  ]);
  assert.deepEqual(bookmarkParts(pages, new Map([["s", [{ title: "gone", page: 3 }]]]), "x.pdf"), []);
  assert.deepEqual(bookmarkParts(pages, new Map(), "x.pdf"), []);
});

test("a real manual's top-level bookmarks, as the engine reads them, cut it into parts that hold every page once", async (t) => {
  const { makeCore } = await import("./pdfium.mjs");
  const { existsSync, readFileSync } = await import("node:fs");
  const core = await makeCore();
  const file = "/usr/share/doc/libtasn1-doc/libtasn1.pdf";
  if (!core) return t.skip("PDFium is not installed");
  if (!existsSync(file)) return t.skip(`${file} is not on this machine`);
  const { pages: n } = core.open("m", new Uint8Array(readFileSync(file)));
  const top = core.outline("m", 100000, 0);
  assert.ok(top.length >= 2 && top.every((b) => b.children.length === 0), "the top level alone");
  assert.deepEqual(
    top.map((b) => b.title),
    core.outline("m").map((b) => b.title),
  );
  const pages = Array.from({ length: n }, (_, i) => ({ key: i + 1, src: "m", index: i }));
  const parts = bookmarkParts(pages, new Map([["m", top]]), "libtasn1.pdf");
  assert.equal(parts[0].from, 0);
  assert.equal(parts.at(-1).to, n);
  parts.forEach((p, k) => k && assert.equal(p.from, parts[k - 1].to));
  assert.ok(parts.some((p) => p.name === "1 Introduction.pdf"), parts.map((p) => p.name).join(", "));
  core.close("m");
});
