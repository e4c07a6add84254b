// The workbench model: edits, undo, selection, merge, extract, sources freed.
import { test } from "node:test";
import assert from "node:assert/strict";
import { Workbench } from "../src/js/model/doc.js";

const describe = (wb) => wb.current().pages.map((p) => `${p.src}#${p.index}@${p.rotation}`).join(",");

function twoDocs() {
  const wb = new Workbench();
  const a = wb.addSource(wb.reserveSource(), "a.pdf", 3);
  const b = wb.addSource(wb.reserveSource(), "b.pdf", 2);
  return { wb, a, b };
}

test("edits change the current document and undo walks them back", () => {
  const { wb, a } = twoDocs();
  wb.show(a.id);
  const [s] = [...wb.sources.keys()];
  assert.ok(wb.rotate(wb.keysAt([0, 2]), 90));
  assert.ok(wb.rotate(wb.keysAt(0), -180));
  assert.equal(describe(wb), `${s}#0@270,${s}#1@0,${s}#2@90`);
  assert.equal(wb.moveTo(wb.keysAt(2), 0), 0);
  assert.ok(wb.remove(wb.keysAt(1)));
  assert.equal(describe(wb), `${s}#2@90,${s}#1@0`);
  assert.equal(wb.moveTo(wb.keysAt(0), 0), -1, "a move that changes nothing is not an edit");
  for (const want of [`${s}#2@90,${s}#0@270,${s}#1@0`, `${s}#0@270,${s}#1@0,${s}#2@90`, `${s}#0@90,${s}#1@0,${s}#2@90`]) {
    assert.ok(wb.undo());
    assert.equal(describe(wb), want);
  }
  assert.ok(wb.undo());
  assert.equal(wb.undo(), false);
});

test("redo walks forward what undo walked back; a new edit forgets it", () => {
  const { wb, a } = twoDocs();
  wb.show(a.id);
  const [s] = [...wb.sources.keys()];
  assert.equal(wb.redo(), false, "nothing undone yet");
  wb.rotate(wb.keysAt(0), 90);
  wb.remove(wb.keysAt(1));
  const edited = describe(wb);
  wb.undo();
  wb.undo();
  assert.equal(describe(wb), `${s}#0@0,${s}#1@0,${s}#2@0`);
  assert.ok(wb.redo());
  assert.equal(describe(wb), `${s}#0@90,${s}#1@0,${s}#2@0`);
  assert.ok(wb.redo());
  assert.equal(describe(wb), edited);
  assert.equal(wb.redo(), false);
  assert.ok(wb.undo(), "redone edits can be undone again");
  wb.duplicate(wb.keysAt(0));
  assert.equal(wb.redo(), false, "an edit after undo drops what was undone");
});

test("selection follows deleted pages and the focus stays near them", () => {
  const { wb } = twoDocs();
  wb.setSelection(wb.keysAt([0, 1]));
  const keys = wb.current().pages.map((p) => p.key);
  wb.remove(wb.keysAt(0));
  assert.deepEqual([...wb.selectedKeys()], [keys[1]]);
  assert.equal(wb.focusKey, keys[1]);
});

test("merge and extract make new documents; the sources stay shared", () => {
  const { wb, a, b } = twoDocs();
  assert.equal(wb.merge([a.id], "x"), null);
  const m = wb.merge([b.id, a.id], "merged.pdf");
  assert.equal(wb.currentId, m.id);
  assert.deepEqual(m.pages.map((p) => p.index), [0, 1, 0, 1, 2]);
  assert.equal(new Set(m.pages.map((p) => p.key)).size, 5, "fresh keys");
  const e = wb.extract(wb.keysAt([1, 2, 4]));
  assert.equal(e.name, "merged-p2-3,5.pdf");
  assert.deepEqual([...wb.sourceNames(e.pages).values()], ["b.pdf", "a.pdf"]);
  assert.equal(wb.extract(new Set()), null);
});

test("rename trims the name; a blank one keeps the old", () => {
  const { wb, a } = twoDocs();
  assert.equal(wb.rename(a.id, "  report.pdf "), "report.pdf");
  assert.equal(wb.rename(a.id, "   "), "report.pdf");
  assert.equal(wb.doc(a.id).name, "report.pdf");
  assert.equal(wb.rename("nope", "x"), "");
});

test("closing frees only the sources nothing else uses, undo history included", () => {
  const { wb, a, b } = twoDocs();
  const [sa, sb] = [...wb.sources.keys()];
  const m = wb.merge([a.id, b.id], "m.pdf");
  assert.deepEqual(wb.close(a.id), []);
  wb.show(m.id);
  wb.remove(wb.keysAt([0, 1, 2]));
  assert.deepEqual(wb.close(b.id), [], "the merge's undo still holds source a");
  assert.deepEqual(wb.close(m.id).sort(), [sa, sb].sort());
  assert.equal(wb.current(), null);
});

test("duplicate puts each copy after its page; a blank page takes its neighbour's size as shown", () => {
  const wb = new Workbench();
  const src = wb.reserveSource();
  // The first page's size comes with the file, the others later from the engine.
  wb.addSource(src, "a.pdf", 3, [[300, 400]]);
  wb.setSizes(src, 1, new Float32Array([310, 400, 320, 400]));
  wb.rotate(wb.keysAt(1), 90);
  assert.ok(wb.duplicate(wb.keysAt([0, 1])));
  assert.deepEqual(wb.current().pages.map((p) => `${p.index}@${p.rotation}`), ["0@0", "0@0", "1@90", "1@90", "2@0"]);
  assert.equal(new Set(wb.current().pages.map((p) => p.key)).size, 5);
  const after = wb.insertBlank(4); // after the turned page 2: its size turned
  const first = wb.insertBlank(0); // at the start: the size of the page after it
  const pages = wb.current().pages;
  assert.deepEqual(pages.find((p) => p.key === after).blank, [400, 310]);
  assert.deepEqual(pages.find((p) => p.key === first).blank, [300, 400]);
  assert.deepEqual(wb.sourceNames(pages), new Map([[src, "a.pdf"]]), "blank pages have no source");
  wb.undo();
  wb.undo();
  assert.equal(wb.current().pages.length, 5);
  // Beside a page whose size is not known yet: A4.
  wb.addSource(wb.reserveSource(), "b.pdf", 2, [[500, 500]]);
  const unknown = wb.insertBlank(2);
  assert.deepEqual(wb.current().pages.find((p) => p.key === unknown).blank, [595.28, 841.89]);
});

test("split: every N pages, or before each selected page; parts named after their pages", () => {
  const wb = new Workbench();
  wb.addSource(wb.reserveSource(), "report.pdf", 5);
  const show = (parts) => parts.map((p) => `${p.name}:${p.pages.map((x) => x.index).join("")}`);
  assert.deepEqual(show(wb.splitParts({ every: 2 })), ["report-p1-2.pdf:01", "report-p3-4.pdf:23", "report-p5.pdf:4"]);
  assert.deepEqual(show(wb.splitParts({ every: 9 })), ["report-p1-5.pdf:01234"]);
  assert.deepEqual(show(wb.splitParts({ at: wb.keysAt([0, 3]) })), ["report-p1-3.pdf:012", "report-p4-5.pdf:34"]);
  assert.deepEqual(show(wb.splitParts({ at: new Set() })), ["report-p1-5.pdf:01234"]);
});
