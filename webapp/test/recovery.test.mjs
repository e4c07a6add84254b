// The engine stopping: the file it was on closed and remembered, the others
// opened again from the bytes the page holds, their edits kept. A stand-in
// engine records what is opened and stops where a test says.
import { test } from "node:test";
import assert from "node:assert/strict";
import { Workbench } from "../src/js/model/doc.js";
import { Recovery } from "../src/js/model/recovery.js";

const lost = (src) => Object.assign(new Error("Aborted(OOM)"), { code: "lost", src });
const fileOf = (text) => new Blob([text]);

// stops: Map of source id -> the error its next open throws (once each).
function setup(stops = new Map()) {
  const wb = new Workbench();
  const opened = [];
  const engine = {
    holds: 0,
    drops: 0,
    drop() {
      this.drops++;
    },
    hold() {
      this.holds++;
    },
    async open(src, file, password, { held }) {
      assert.equal(held, true, "the files go before the calls that wait");
      const stop = stops.get(src);
      stops.delete(src);
      if (stop) throw stop;
      opened.push([src, await file.text(), password]);
      return { pages: 1, sizes: [] };
    },
  };
  const add = (name, pages, password = "") => {
    const src = wb.reserveSource();
    return wb.addSource(src, name, pages, null, { file: fileOf(`bytes of ${name}`), password });
  };
  return { wb, engine, opened, add, recovery: new Recovery({ wb, engine }) };
}

test("the file that stopped the engine is closed; the others open again with their pages, order, selection and undo", async () => {
  const { wb, engine, opened, add, recovery } = setup();
  const sound = add("sound.pdf", 4);
  const locked = add("locked.pdf", 2, "geheim");
  const bomb = add("bomb.pdf", 1);
  // A merge of the sound file and the bomb goes with the bomb.
  const merged = wb.merge([sound.id, bomb.id], "merged.pdf");
  wb.show(sound.id);
  wb.rotate(wb.keysAt([1]), 90);
  wb.moveTo(wb.keysAt([3]), 0);
  wb.setSelection(wb.keysAt([0, 2]));
  const before = { pages: sound.pages, undo: [...sound.undo], selected: [...sound.selected] };

  const result = await recovery.lost(lost(bomb.pages[0].src));
  assert.deepEqual(result.culprits, ["bomb.pdf"]);
  assert.deepEqual(result.closed.sort(), ["bomb.pdf", "merged.pdf"]);
  assert.deepEqual(result.released, [bomb.pages[0].src]);
  assert.deepEqual(wb.docs.map((d) => d.name), ["sound.pdf", "locked.pdf"]);
  assert.equal(wb.doc(merged.id), null);
  assert.deepEqual(opened, [
    [sound.pages[0].src, "bytes of sound.pdf", ""],
    [locked.pages[0].src, "bytes of locked.pdf", "geheim"],
  ]);
  assert.equal(engine.holds, 1);
  const now = wb.doc(sound.id);
  assert.equal(now.pages, before.pages);
  assert.deepEqual([now.undo, [...now.selected]], [before.undo, before.selected]);
  assert.deepEqual(now.pages.map((p) => [p.index, p.rotation]), [[3, 0], [0, 0], [1, 90], [2, 0]]);
  assert.equal(wb.currentId, sound.id);
  assert.equal(wb.undo(), true);
});

test("stopping again while the files open again closes that file too; a file that no longer opens is closed without a strike", async () => {
  for (const [again, struck] of [
    [(a) => lost(a), true],
    // The worker was on another file than the one asked for.
    [(a, b) => lost(b), true],
    [() => Object.assign(new Error("damaged"), { code: "damaged" }), false],
  ]) {
    const stops = new Map();
    const { wb, opened, add, recovery } = setup(stops);
    const bomb = add("bomb.pdf", 1).pages[0].src;
    const a = add("a.pdf", 1).pages[0].src;
    const b = add("b.pdf", 1).pages[0].src;
    const c = add("c.pdf", 1).pages[0].src;
    stops.set(a, again(a, b));
    const blamed = stops.get(a).src ?? a;
    const result = await recovery.lost(lost(bomb));
    const other = blamed === a ? "a.pdf" : "b.pdf";
    assert.deepEqual(result.culprits, ["bomb.pdf", other]);
    assert.deepEqual(wb.docs.map((d) => d.name).sort(), ["a.pdf", "b.pdf", "c.pdf"].filter((n) => n !== other));
    assert.deepEqual(opened.map(([src]) => src).at(-1), c);
    assert.deepEqual([...recovery.strikes.values()], struck ? [1, 1] : [1]);
  }
});

test("a stop with no file to blame opens every file again; stops while that runs are one recovery", async () => {
  const { wb, opened, add, recovery } = setup();
  add("a.pdf", 2);
  add("b.pdf", 1);
  const first = recovery.lost(lost(null));
  assert.equal(recovery.lost(lost(null)), first);
  const result = await first;
  assert.deepEqual(result, { culprits: [], closed: [], released: [] });
  assert.equal(wb.docs.length, 2);
  assert.equal(opened.length, 2);
  assert.notEqual(recovery.lost(lost(null)), first, "a later stop is another recovery");
});

test("a heavy worker is given back: its files open again in a fresh one, nothing closed", async () => {
  const { wb, engine, opened, add, recovery } = setup();
  const doc = add("a.pdf", 3);
  wb.rotate(wb.keysAt([2]), -90);
  const pages = doc.pages;
  assert.deepEqual(await recovery.renew(), { culprits: [], closed: [], released: [] });
  assert.equal(engine.drops, 1);
  assert.deepEqual(opened.map(([, text]) => text), ["bytes of a.pdf"]);
  assert.equal(wb.doc(doc.id).pages, pages);
  assert.deepEqual([...recovery.strikes], []);
});

test("a file being opened that stops the engine is named; one that stopped it twice is refused, the same size with other bytes is not", async () => {
  const opening = new Map();
  const { wb, engine } = setup();
  const recovery = new Recovery({ wb, engine, opening });
  const bomb = fileOf("zeros, zeros");
  const twin = fileOf("other bytes!");
  assert.equal(bomb.size, twin.size);
  for (let round = 1; round <= 2; round++) {
    assert.equal(await recovery.refused(bomb), false);
    const src = wb.reserveSource();
    opening.set(src, { name: "bomb.pdf", file: bomb });
    const result = await recovery.lost(lost(src));
    opening.delete(src);
    assert.deepEqual(result.culprits, ["bomb.pdf"]);
  }
  assert.equal(await recovery.refused(bomb), true);
  assert.equal(await recovery.refused(new Blob([await bomb.arrayBuffer()])), true, "a copy of the same bytes");
  assert.equal(await recovery.refused(new Uint8Array(await bomb.arrayBuffer())), true, "the same bytes in hand");
  assert.equal(await recovery.refused(twin), false);
});
