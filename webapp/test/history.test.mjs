// Undo entries hold what an edit changed: walking them back and forth gives
// the very page lists (and properties) the edits made, and a large edit of
// a large document keeps little.
import { test } from "node:test";
import assert from "node:assert/strict";
import { Workbench } from "../src/js/model/doc.js";
import { entryBetween, applyEntry, entryPages } from "../src/js/model/history.js";

const look = (wb) => ({
  pages: wb.current().pages.map((p) => [p.key, p.src, p.index, p.rotation, p.blank ?? null]),
  info: wb.infoOf(),
});

// A small deterministic generator, so that a failure can be replayed.
function random(seed) {
  let x = seed >>> 0 || 1;
  return (n) => {
    x ^= x << 13;
    x ^= x >>> 17;
    x ^= x << 5;
    return (x >>> 0) % n;
  };
}

test("random edits undone and redone give back each list they made", () => {
  for (let seed = 1; seed <= 40; seed++) {
    const rnd = random(seed);
    const wb = new Workbench();
    wb.addSource(wb.reserveSource(), "a.pdf", 4);
    const b = wb.addSource(wb.reserveSource(), "b.pdf", 3);
    const doc = wb.merge([wb.docs[0].id, b.id], "m.pdf");
    wb.show(doc.id);
    const some = () => {
      const n = wb.current().pages.length;
      return wb.keysAt([...new Set(Array.from({ length: 1 + rnd(3) }, () => rnd(Math.max(1, n))))]);
    };
    const edits = [
      () => wb.rotate(some(), [90, 180, 270][rnd(3)]),
      () => wb.current().pages.length > 1 && wb.remove(some()),
      () => wb.moveTo(some(), rnd(wb.current().pages.length + 1)) >= 0,
      () => wb.duplicate(some()),
      () => wb.insertBlank(rnd(wb.current().pages.length + 1)) !== null,
      () => wb.reverse(some()),
      () => wb.setInfo({ title: `t${rnd(4)}`, author: "", subject: "", keywords: "" }),
      () => wb.rotate(new Set(wb.current().pages.map((p) => p.key)), 90),
    ];
    const seen = [look(wb)];
    for (let step = 0; step < 25; step++) if (edits[rnd(edits.length)]()) seen.push(look(wb));
    for (let i = seen.length - 2; i >= 0; i--) {
      assert.ok(wb.undo(), `seed ${seed}: undo to ${i}`);
      assert.deepEqual(look(wb), seen[i], `seed ${seed}: after undo to ${i}`);
    }
    assert.equal(wb.undo(), false);
    for (let i = 1; i < seen.length; i++) {
      assert.ok(wb.redo(), `seed ${seed}: redo to ${i}`);
      assert.deepEqual(look(wb), seen[i], `seed ${seed}: after redo to ${i}`);
    }
    assert.equal(wb.redo(), false);
  }
});

test("an edit of a large document keeps only what it changed", () => {
  const wb = new Workbench();
  const doc = wb.addSource(wb.reserveSource(), "big.pdf", 100000);
  const all = new Set(doc.pages.map((p) => p.key));
  const cases = [
    ["every page turned", () => wb.rotate(all, 90), 0, 3],
    ["every other page turned", () => wb.rotate(new Set(doc.pages.filter((p, i) => i % 2).map((p) => p.key)), 90), 0, 150000],
    ["one page removed", () => wb.remove(wb.keysAt(50000)), 1, 0],
    ["a page moved to the end", () => wb.moveTo(wb.keysAt(doc.pages.length - 10), doc.pages.length) >= 0, 10, 0],
    ["a blank page", () => wb.insertBlank(3) !== null, 0, 0],
  ];
  for (const [what, edit, pages, numbers] of cases) {
    assert.ok(edit(), what);
    const entry = doc.undo.at(-1);
    assert.equal(entryPages(entry).length, pages, `${what}: pages kept`);
    assert.equal(entry.turns?.length ?? 0, numbers, `${what}: turns kept`);
  }
});

test("an entry brings back pages that differ in more than their turn as they were", () => {
  const p = (key, rotation = 0, index = key) => ({ key, src: "s", index, rotation });
  const before = [p(1), p(2), p(3), p(4)];
  const cases = [
    ["turned", [before[0], p(2, 90), p(3, 90), before[3]]],
    ["swapped", [before[1], before[0], before[2], before[3]]],
    ["other page, same key", [before[0], p(2, 0, 7), before[2], before[3]]],
    ["shorter", [before[0], before[3]]],
    ["longer", [before[0], p(9), before[1], before[2], before[3]]],
    ["emptied", []],
  ];
  for (const [what, now] of cases) {
    const back = applyEntry(entryBetween(now, before), now);
    assert.deepEqual(back, before, what);
    back.forEach((page, i) => what !== "turned" && i !== 1 && i !== 2 && assert.equal(page, before[i], `${what}: page ${i} is the same`));
  }
});
