// Finding text: the search over a document's pages (batches, progress,
// stop, pages from several files, blank pages), going from hit to hit, and
// the engine's count of matches on real pages.
import { test } from "node:test";
import assert from "node:assert/strict";
import { TextSearch, nextHit, hitPlace, cleanQuery } from "../src/js/model/search.js";
import { makeFixturePdf } from "../src/js/engine/fixture.js";
import { makeCore } from "./pdfium.mjs";

// A document of pages from two sources and a blank page; `text` says what
// each source page holds.
const text = { a: ["alpha beta", "gamma", "Beta beta"], b: ["beta", "delta"] };
const pages = [
  { key: 1, src: "a", index: 0 },
  { key: 2, src: "a", index: 1 },
  { key: 3, src: null, index: -1, blank: [10, 10] },
  { key: 4, src: "b", index: 0 },
  { key: 5, src: "a", index: 2 },
  { key: 6, src: "b", index: 1 },
];
const count = (s, q) => s.toLowerCase().split(q.toLowerCase()).length - 1;

function fakeEngine() {
  const calls = [];
  return {
    calls,
    find: async (src, indices, query) => {
      calls.push([src, indices.slice()]);
      return indices.map((i) => count(text[src][i], query));
    },
  };
}

test("the search counts each page's matches, one source a request, skipping blank pages", async () => {
  const e = fakeEngine();
  const progress = [];
  const s = new TextSearch({ find: e.find, onProgress: (d, t) => progress.push([d, t]) });
  const r = await s.run(pages, "BETA");
  assert.deepEqual([...r.hits], [
    [1, 1],
    [4, 1],
    [5, 2],
  ]);
  assert.equal(r.matches, 4);
  assert.equal(r.stopped, false);
  assert.deepEqual([r.done, r.total], [5, 5]);
  assert.deepEqual(e.calls, [
    ["a", [0, 1]],
    ["b", [0]],
    ["a", [2]],
    ["b", [1]],
  ]);
  assert.deepEqual(progress.at(-1), [5, 5]);
  assert.deepEqual(progress[0], [0, 5]);
});

test("requests grow while the engine answers fast and shrink when it is slow", async () => {
  let clock = 0;
  const sizes = [];
  const many = Array.from({ length: 200 }, (_, i) => ({ key: i + 1, src: "s", index: i }));
  let slow = false;
  const s = new TextSearch({
    now: () => clock,
    targetMs: 100,
    find: async (src, indices) => {
      sizes.push(indices.length);
      clock += indices.length * (slow ? 100 : 1);
      if (sizes.length === 6) slow = true;
      return indices.map(() => 0);
    },
  });
  await s.run(many, "x");
  assert.deepEqual(sizes.slice(0, 5), [4, 8, 16, 32, 64]);
  // Slow pages (100 ms each): halved each time down to one.
  assert.ok(sizes.slice(6, 12).every((n, k) => n <= Math.max(1, sizes[5 + k] / 2)), `${sizes}`);
  assert.equal(sizes.reduce((a, b) => a + b, 0), 200);
});

test("a stop ends the search after the request under way, with what was found so far", async () => {
  const e = fakeEngine();
  let s;
  const find = async (src, indices, q) => {
    const r = await e.find(src, indices, q);
    if (e.calls.length === 1) s.stop();
    return r;
  };
  s = new TextSearch({ find });
  const r = await s.run(pages, "beta");
  assert.equal(e.calls.length, 1);
  assert.equal(r.stopped, true);
  assert.ok(r.done < r.total);
  assert.ok(r.hits.has(1));
});

test("an engine failure rejects the search", async () => {
  const s = new TextSearch({
    find: async () => {
      throw Object.assign(new Error("stopped"), { code: "lost" });
    },
  });
  await assert.rejects(s.run(pages, "beta"), (e) => e.code === "lost");
});

test("from hit to hit, round the document's end, either way", () => {
  const hits = new Map([
    [2, 1],
    [5, 3],
  ]);
  for (const [from, dir, want] of [
    [1, 1, 2],
    [2, 1, 5],
    [5, 1, 2],
    [1, -1, 5],
    [5, -1, 2],
    [99, 1, 2], // from a page no longer there: the first hit
    [99, -1, 5],
  ]) {
    assert.equal(nextHit(pages, hits, from, dir), want, `${from} ${dir}`);
  }
  assert.equal(nextHit(pages, new Map(), 1, 1), null);
  assert.deepEqual(hitPlace(pages, hits, 5), { at: 2, of: 2 });
  assert.deepEqual(hitPlace(pages, hits, 1), { at: 0, of: 2 });
  assert.equal(cleanQuery("  two words \n"), "two words");
  assert.equal(cleanQuery("x".repeat(900)).length, 500);
});

const core = await makeCore();
const skip = core ? false : "@embedpdf/pdfium is not installed";

test("the engine counts matches on each page, case ignored", { skip }, () => {
  core.open("f", makeFixturePdf(12, "Q"));
  // Page i shows "Q i+1".
  assert.deepEqual([...core.findText("f", [0, 1, 2], "q 2")], [0, 1, 0]);
  assert.deepEqual([...core.findText("f", [9, 10, 11, 0], "Q 1")], [1, 1, 1, 1], "Q 1 is in Q 10, Q 11, Q 12");
  assert.deepEqual([...core.findText("f", [0], "nowhere")], [0]);
  assert.deepEqual([...core.findText("f", [0], "")], [0]);
  // A page past the end reads as holding nothing.
  assert.deepEqual([...core.findText("f", [40], "Q")], [0]);
  core.close("f");
});

test("the search over the engine finds the pages of a merged document", { skip }, async () => {
  core.open("m1", makeFixturePdf(3, "A"));
  core.open("m2", makeFixturePdf(2, "B"));
  const doc = [
    { key: 10, src: "m2", index: 1 },
    { key: 11, src: "m1", index: 1 },
    { key: 12, src: "m1", index: 0 },
    { key: 13, src: "m2", index: 0 },
  ];
  const s = new TextSearch({ find: async (src, indices, q) => [...core.findText(src, indices, q)] });
  const r = await s.run(doc, "b");
  assert.deepEqual([...r.hits.keys()].sort(), [10, 13]);
  core.close("m1");
  core.close("m2");
});
