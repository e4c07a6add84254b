// The thumbnail renderer's memory: the images of pages scrolled past are
// given up beyond the last ones asked for, and each given up is freed, as
// are all those of a closed source.
import { test } from "node:test";
import assert from "node:assert/strict";
import { ThumbnailRenderer } from "../src/js/engine/engine.js";

class Drawn extends ThumbnailRenderer {
  constructor(kept) {
    super(150, 2, kept);
    this.drawn = [];
  }
  async render(source, index) {
    this.drawn.push(index);
    return `blob:page-${index}`;
  }
}

test("the images kept are the last ones asked for; those given up are freed and drawn again when asked", async (t) => {
  const freed = [];
  t.mock.method(URL, "revokeObjectURL", (url) => freed.push(url));
  const r = new Drawn(3);
  const src = { id: "s1" };
  for (const i of [0, 1, 2]) await r.url(src, i);
  await r.url(src, 0); // asked again: kept as the most recent
  await r.url(src, 3); // gives up page 1, the least recently asked for
  await r.settled();
  assert.deepEqual(freed, ["blob:page-1"]);
  assert.deepEqual([...r.cache.keys()], ["s1:2", "s1:0", "s1:3"]);
  assert.equal(await r.url(src, 1), "blob:page-1");
  assert.deepEqual(r.drawn, [0, 1, 2, 3, 1]);
});

test("a drawing that fails after it was given up leaves its page's newer request alone", async () => {
  const r = new Drawn(1);
  const src = { id: "s1" };
  let fail;
  r.render = () => new Promise((_, reject) => (fail = reject));
  const first = r.url(src, 0);
  await new Promise((resolve) => setImmediate(resolve)); // its drawing begun
  delete r.render;
  r.url(src, 1); // gives up page 0's request, still drawing
  const again = r.url(src, 0);
  fail(new Error("engine"));
  await assert.rejects(first);
  assert.equal(r.cache.get("s1:0"), again);
  assert.equal(await again, "blob:page-0");
});

test("a closed source's images are all freed, one still being drawn once it is drawn, and nothing of it is kept", async (t) => {
  const freed = [];
  t.mock.method(URL, "revokeObjectURL", (url) => freed.push(url));
  const r = new Drawn(600);
  const closed = { id: "s1" };
  const other = { id: "s2" };
  for (const i of [0, 1]) await r.url(closed, i);
  await r.url(other, 0);
  // Two drawings under way (two at a time), one of the closed source's;
  // another of its pages waiting its turn.
  const finish = new Map();
  r.render = (source, index) => new Promise((resolve) => finish.set(`${source.id}:${index}`, () => resolve(`blob:${source.id}-${index}`)));
  const drawing = r.url(closed, 2);
  const blocker = r.url(other, 1);
  const waiting = r.url(closed, 3);
  await new Promise((resolve) => setImmediate(resolve));
  assert.deepEqual([...finish.keys()], ["s1:2", "s2:1"]);
  r.drop("s1");
  await assert.rejects(waiting, /closed/);
  finish.get("s1:2")();
  finish.get("s2:1")();
  assert.equal(await drawing, "blob:s1-2");
  await blocker;
  await r.settled();
  assert.deepEqual(freed.sort(), ["blob:page-0", "blob:page-1", "blob:s1-2"]);
  assert.deepEqual([...r.cache.keys()].sort(), ["s2:0", "s2:1"]);
  assert.equal(r.queue.length, 0);
});
