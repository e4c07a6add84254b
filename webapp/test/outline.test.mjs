// Which bookmarks and names a produced document keeps, and where they point.
import { test } from "node:test";
import assert from "node:assert/strict";
import { buildOutline, buildNames } from "../src/js/model/outline.js";

const node = (title, page, children = []) => ({ title, page, view: null, children });
const show = (nodes) => nodes.map((n) => [n.title, n.pos, ...(n.children.length ? [show(n.children)] : [])]);
const pagesOf = (...list) => list.map(([src, index]) => ({ src, index }));

const outline = [node("Chapter 1", 0, [node("1.1", 1), node("1.2", 2, [node("1.2.1", 3)])]), node("Chapter 2", 4), node("Loose", -1, [node("x", 5)])];

test("one source: deleted targets go, their children move up, pages follow their new places", () => {
  const sources = new Map([["s", { name: "doc.pdf", outline }]]);
  // Pages 2 and 3 (0-based 1, 2) deleted, page 5 moved first.
  const pages = pagesOf(["s", 4], ["s", 0], ["s", 3], ["s", 5]);
  assert.deepEqual(show(buildOutline(pages, sources)), [["Chapter 1", 1, [["1.2.1", 2]]], ["Chapter 2", 0], ["Loose", 3, [["x", 3]]]]);
  // An entry without a target and with nothing left under it goes too.
  assert.deepEqual(show(buildOutline(pagesOf(["s", 0]), sources)), [["Chapter 1", 0]]);
});

test("several sources: one entry each, named after the file, at its first page", () => {
  const sources = new Map([
    ["a", { name: "Annual report.PDF", outline: [node("Intro", 1)] }],
    ["b", { name: "scan.pdf", outline: [] }],
  ]);
  const pages = pagesOf(["b", 0], ["a", 1], ["a", 0], ["b", 1]);
  assert.deepEqual(show(buildOutline(pages, sources)), [["scan", 0], ["Annual report", 1, [["Intro", 1]]]]);
});

test("names: kept pages only, the first source wins a shared name, sorted", () => {
  const names = new Map([
    ["a", [{ name: "page.2", page: 1 }, { name: "page.1", page: 0 }]],
    ["b", [{ name: "page.1", page: 0 }, { name: "b.only", page: 1 }, { name: "gone", page: 5 }]],
  ]);
  const pages = pagesOf(["a", 1], ["b", 0], ["b", 1], ["a", 1]);
  assert.deepEqual(
    buildNames(pages, names).map((n) => [n.name, n.pos]),
    [["b.only", 2], ["page.1", 1], ["page.2", 0]],
  );
});
