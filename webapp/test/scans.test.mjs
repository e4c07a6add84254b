// Two-sided scans: interleaving the passes, reversing selected pages.
import { test } from "node:test";
import assert from "node:assert/strict";
import { interleavePages, reverseKeys } from "../src/js/model/scans.js";
import { Workbench } from "../src/js/model/doc.js";

const pages = (prefix, n) => Array.from({ length: n }, (_, i) => ({ key: `${prefix}${i + 1}`, src: prefix, index: i }));
const keys = (list) => list.map((p) => p.key).join(",");

test("interleave: fronts and backs alternate, the backs' pass read from its end", () => {
  const cases = [
    // [fronts, backs, reversed, expected]
    [3, 3, true, "f1,b3,f2,b2,f3,b1"],
    [3, 3, false, "f1,b1,f2,b2,f3,b3"],
    // A last sheet scanned on one side only: its back is missing.
    [3, 2, true, "f1,b2,f2,b1,f3"],
    // More backs than fronts: the extra ones are kept at the end.
    [1, 3, true, "f1,b3,b2,b1"],
    [0, 2, true, "b2,b1"],
    [0, 0, true, ""],
  ];
  for (const [nf, nb, reversed, want] of cases) {
    assert.equal(keys(interleavePages(pages("f", nf), pages("b", nb), reversed)), want, `${nf}/${nb}/${reversed}`);
  }
});

test("reverse: the chosen pages swap places among themselves, the others stay", () => {
  const p = pages("p", 6);
  assert.equal(keys(reverseKeys(p, new Set(["p1", "p2", "p3", "p4", "p5", "p6"]))), "p6,p5,p4,p3,p2,p1");
  assert.equal(keys(reverseKeys(p, new Set(["p2", "p3", "p5"]))), "p1,p5,p3,p4,p2,p6");
  assert.equal(keys(reverseKeys(p, new Set(["p4"]))), "p1,p2,p3,p4,p5,p6");
  assert.equal(keys(p), "p1,p2,p3,p4,p5,p6", "the list given is not changed");
});

test("the workbench interleaves into a new document and reverses with undo", () => {
  const wb = new Workbench();
  const fronts = wb.addSource(wb.reserveSource(), "fronts.pdf", 3);
  const backs = wb.addSource(wb.reserveSource(), "backs.pdf", 3);
  const doc = wb.interleave(fronts.id, backs.id, "both.pdf");
  assert.equal(wb.currentId, doc.id);
  const [f, b] = [fronts.pages[0].src, backs.pages[0].src];
  const where = () => wb.current().pages.map((p) => `${p.src === f ? "f" : "b"}${p.index + 1}`).join(",");
  assert.equal(where(), "f1,b3,f2,b2,f3,b1");
  assert.equal(doc.name, "both.pdf");
  assert.equal(new Set(doc.pages.map((p) => p.key)).size, 6, "every page has a key of its own");
  assert.equal(wb.interleave(fronts.id, fronts.id, "x.pdf"), null, "one document is not two");
  assert.equal(wb.interleave(fronts.id, "nope", "x.pdf"), null);

  wb.setSelection(wb.keysAt([0, 1, 2, 3]));
  assert.ok(wb.reverse(wb.selectedKeys()));
  assert.equal(where(), "b2,f2,b3,f1,f3,b1");
  assert.equal(wb.current().selected.size, 4, "the selection stays on the same pages");
  assert.equal(wb.reverse(wb.keysAt([5])), false, "one page alone is not reversed");
  assert.ok(wb.undo());
  assert.equal(where(), "f1,b3,f2,b2,f3,b1");
  assert.ok(wb.redo());
  assert.equal(where(), "b2,f2,b3,f1,f3,b1");
});
