// Cropping: the margins' arithmetic, the workbench's crop edit (undo,
// turns), the white margins found on a drawing, and what a save writes
// (the page's /CropBox, both ways a document is written), checked with qpdf.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, writeFileSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import {
  turnMargins,
  unturnMargins,
  cropBoxFor,
  checkMargins,
  normCrop,
  inkMargins,
  marginsFromDrag,
  croppedSize,
} from "../src/js/model/crop.js";
import { Workbench } from "../src/js/model/doc.js";
import { packPages, unpackPages } from "../src/js/model/model.js";
import { makeFixturePdf } from "../src/js/engine/fixture.js";
import { makeCore, concat } from "./pdfium.mjs";

const close = (a, b, eps = 0.01) => a.length === b.length && a.every((v, i) => Math.abs(v - b[i]) <= eps);

test("margins turn with the page: a quarter turn shows the top at the right", () => {
  const m = [1, 2, 3, 4];
  for (const [deg, shown] of [
    [0, [1, 2, 3, 4]],
    [90, [4, 1, 2, 3]],
    [180, [3, 4, 1, 2]],
    [270, [2, 3, 4, 1]],
    [-90, [2, 3, 4, 1]],
    [450, [4, 1, 2, 3]],
  ]) {
    assert.deepEqual(turnMargins(m, deg), shown, `${deg}`);
    assert.deepEqual(unturnMargins(shown, deg), m, `${deg} back`);
  }
});

test("the crop box to write: the page's own box less the margins, its own turn undone", () => {
  // A media box that does not start at 0 0, and each own /Rotate.
  const box = [50, 100, 650, 900];
  const m = [10, 20, 30, 40]; // top, right, bottom, left as drawn
  for (const [rot, want] of [
    [0, [90, 130, 630, 890]],
    // Drawn a quarter turn clockwise, the drawn top is the page's left side.
    [90, [60, 140, 620, 880]],
    [180, [70, 110, 610, 870]],
    [270, [80, 120, 640, 860]],
  ]) {
    assert.deepEqual(cropBoxFor(box, rot, m), want, `${rot}`);
  }
  // A box given upside down is read as the same rectangle.
  assert.deepEqual(cropBoxFor([650, 900, 50, 100], 0, m), [90, 130, 630, 890]);
});

test("margins that leave no page, or are no numbers, are refused", () => {
  for (const [m, size, want] of [
    [[0, 0, 0, 0], [300, 400], null],
    [[100, 140, 100, 140], [300, 400], null],
    [[100, 150, 100, 141], [300, 400], "tooLarge"],
    [[200, 0, 195, 0], [300, 400], "tooLarge"],
    [[-1, 0, 0, 0], [300, 400], "invalid"],
    [[NaN, 0, 0, 0], [300, 400], "invalid"],
    [[0, 0, 0], [300, 400], "invalid"],
    [[5000, 0, 0, 0], [0, 0], null], // size unknown yet: not checked here
  ]) {
    assert.equal(checkMargins(m, size), want, JSON.stringify(m));
  }
  assert.equal(normCrop([0, 0, 0, 0]), null);
  assert.deepEqual(normCrop([1.23456, 0, 0, 2]), [1.23, 0, 0, 2]);
  assert.deepEqual(croppedSize([300, 400], [10, 20, 30, 40]), [240, 360]);
});

test("white margins are found round what is drawn, with a pixel kept and near-white taken as white", () => {
  const width = 100;
  const height = 50;
  const data = new Uint8ClampedArray(width * height * 4).fill(255);
  const paint = (x, y, v) => data.set([v, v, v, 255], (y * width + x) * 4);
  // Paper noise a little off white, and ink from x 20..69, y 10..39.
  paint(3, 3, 245);
  for (let y = 10; y < 40; y++) for (let x = 20; x < 70; x++) if ((x + y) % 7 === 0 || x === 20 || x === 69 || y === 10 || y === 39) paint(x, y, 0);
  // A page of 200 × 100 points: two points a pixel.
  const m = inkMargins(data, width, height, [200, 100], 16);
  assert.deepEqual(m, [18, 58, 18, 38]);
  // The noise is ink once the tolerance is below it.
  assert.deepEqual(inkMargins(data, width, height, [200, 100], 5), [4, 58, 18, 4]);
  assert.equal(inkMargins(new Uint8ClampedArray(16).fill(255), 2, 2, [10, 10]), null, "a white page has nothing to trim");
});

test("a dragged box gives the margins of the page as shown, kept within the picture", () => {
  const drawn = { left: 100, top: 50, right: 400, bottom: 450 }; // 300 × 400 px for 150 × 200 points
  assert.ok(close(marginsFromDrag({ left: 130, top: 90, right: 370, bottom: 410 }, drawn, [150, 200]), [20, 15, 20, 15]));
  // Dragged from the bottom right, and past the picture's edges.
  assert.ok(close(marginsFromDrag({ left: 500, top: 600, right: 160, bottom: 0 }, drawn, [150, 200]), [0, 0, 0, 30]));
  assert.equal(marginsFromDrag({ left: 0, top: 0, right: 1, bottom: 1 }, { left: 0, top: 0, right: 0, bottom: 0 }, [1, 1]), null);
});

function docOf(pages = 3) {
  const wb = new Workbench();
  const src = wb.reserveSource();
  wb.addSource(src, "a.pdf", pages, [
    [300, 400],
    [310, 400],
    [320, 400],
  ]);
  return wb;
}

test("crop is one edit of the selected pages: undone, redone, kept through turns, copies and extracts", () => {
  const wb = docOf();
  const keys = wb.keysAt([0, 2]);
  assert.deepEqual(wb.crop(keys, [10, 20, 30, 40]), { changed: 2 });
  const pages = () => wb.current().pages;
  assert.deepEqual(pages()[0].crop, [10, 20, 30, 40]);
  assert.equal(pages()[1].crop, undefined);
  assert.deepEqual(wb.pageSize(pages()[0]), [240, 360]);
  // Turned, the page keeps the same part; its margins as shown turn with it.
  wb.rotate(wb.keysAt(0), 90);
  assert.deepEqual(pages()[0].crop, [10, 20, 30, 40]);
  assert.deepEqual(wb.shownCrop(pages()[0]), [40, 10, 20, 30]);
  assert.deepEqual(wb.pageSize(pages()[0]), [360, 240]);
  // Margins given for the page as shown are stored as drawn.
  wb.crop(wb.keysAt(0), [40, 10, 20, 5]);
  assert.deepEqual(pages()[0].crop, [10, 20, 5, 40]);
  // The same margins again change nothing and make no edit.
  const depth = wb.current().undo.length;
  assert.deepEqual(wb.crop(wb.keysAt(0), [40, 10, 20, 5]), { changed: 0 });
  assert.equal(wb.current().undo.length, depth);
  wb.duplicate(wb.keysAt(0));
  assert.deepEqual(pages()[1].crop, [10, 20, 5, 40]);
  assert.ok(wb.undo());
  assert.ok(wb.undo());
  assert.deepEqual(pages()[0].crop, [10, 20, 30, 40]);
  assert.ok(wb.redo());
  assert.deepEqual(pages()[0].crop, [10, 20, 5, 40]);
  // All zero takes the crop away.
  wb.crop(wb.keysAt(0), [0, 0, 0, 0]);
  assert.equal(pages()[0].crop, undefined);
  const id = wb.extract(wb.keysAt(2)).id;
  assert.equal(wb.currentId, id);
  assert.deepEqual(pages()[0].crop, [10, 20, 30, 40]);
});

test("undo brings back the crop a page had, through turns and crops changed", () => {
  const wb = docOf();
  const page = () => wb.current().pages[0];
  wb.crop(wb.keysAt(0), [10, 10, 10, 10]);
  wb.rotate(wb.keysAt(0), 90);
  wb.crop(wb.keysAt(0), [20, 20, 20, 20]);
  wb.rotate(wb.keysAt([0, 1]), 90);
  for (const [rotation, crop] of [
    [90, [20, 20, 20, 20]],
    [90, [10, 10, 10, 10]],
    [0, [10, 10, 10, 10]],
    [0, undefined],
  ]) {
    assert.ok(wb.undo());
    assert.deepEqual([page().rotation, page().crop], [rotation, crop]);
  }
  for (const [rotation, crop] of [
    [0, [10, 10, 10, 10]],
    [90, [10, 10, 10, 10]],
    [90, [20, 20, 20, 20]],
    [180, [20, 20, 20, 20]],
  ]) {
    assert.ok(wb.redo());
    assert.deepEqual([page().rotation, page().crop], [rotation, crop]);
  }
});

test("margins too large for one of the pages crop none of them", () => {
  const wb = docOf();
  const r = wb.crop(wb.keysAt([0, 1, 2]), [0, 150, 0, 145]);
  // 300 - 295 leaves 5 points on the first page.
  assert.equal(r.error, "tooLarge");
  assert.equal(r.key, wb.current().pages[0].key);
  assert.ok(wb.current().pages.every((p) => !p.crop));
  assert.equal(wb.current().undo.length, 0);
});

test("a crop goes to the engine's worker with its page and comes back", () => {
  const pages = [
    { src: "s1", index: 0, rotation: 90, crop: [1, 2, 3, 4] },
    { src: null, index: -1, rotation: 0, blank: [100, 200] },
    { src: "s1", index: 1, rotation: 0 },
  ];
  const back = unpackPages(packPages(pages));
  assert.deepEqual(back[0].crop, [1, 2, 3, 4]);
  assert.equal(back[1].crop, undefined);
  assert.equal(back[2].crop, undefined);
  assert.equal(packPages([{ src: "s", index: 0 }]).crop.length, 0, "no room taken without a crop");
});

// ---- The engine ----

const core = await makeCore();
const skip = core ? false : "@embedpdf/pdfium is not installed";
let qpdf = true;
try {
  execFileSync("qpdf", ["--version"], { stdio: "ignore" });
} catch {
  qpdf = false;
}

// Each page's /CropBox (or null), /MediaBox and /Rotate as qpdf reads the
// written document, after checking it.
function pagesOf(bytes) {
  const dir = mkdtempSync(path.join(tmpdir(), "quibra-crop-"));
  try {
    const file = path.join(dir, "out.pdf");
    writeFileSync(file, bytes);
    assert.match(execFileSync("qpdf", ["--check", file], { encoding: "utf8" }), /No syntax or stream encoding errors/);
    const json = JSON.parse(execFileSync("qpdf", ["--json", "--json-key=pages", "--json-key=qpdf", file], { encoding: "utf8", maxBuffer: 1 << 28 }));
    return json.pages.map((p) => {
      const o = json.qpdf[1][`obj:${p.object}`].value;
      return { crop: o["/CropBox"] ?? null, media: o["/MediaBox"], rotate: o["/Rotate"] ?? 0 };
    });
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

let serial = 0;
function open(bytes) {
  const id = `c${++serial}`;
  core.open(id, bytes);
  return id;
}

test("a cropped page is drawn cropped, turned and scaled as asked", { skip }, () => {
  const id = open(makeFixturePdf(2, "A"));
  // 300 × 400 points, 60 × 40 cut off: 240 × 360.
  const r = core.render(id, 0, 180, [10, 20, 30, 40]);
  assert.deepEqual([r.width, r.height], [120, 180]);
  const d = core.draw(id, 0, 2, { rotation: 90, crop: [10, 20, 30, 40] });
  assert.deepEqual([d.width, d.height], [720, 480]);
  // The fixture's blue frame runs 10 to 14 points inside the edge: cut at
  // 20 points from the left, the first column drawn is white paper.
  // Margins wider than the page (given before its size was known): drawn whole.
  const whole = core.render(id, 0, 100, [0, 200, 0, 200]);
  assert.deepEqual([whole.width, whole.height], [75, 100]);
  const first = core.draw(id, 0, 1, { crop: [0, 0, 0, 20] });
  assert.deepEqual([...first.data.subarray(200 * 4 * first.width, 200 * 4 * first.width + 4)], [255, 255, 255, 255]);
  core.close(id);
});

test("trimming white margins finds the fixture's frame", { skip }, () => {
  const id = open(makeFixturePdf(1, "A"));
  // The frame is stroked 4 points wide at 12 points in: ink from 10 points.
  const m = core.inkMargins(id, 0);
  for (const v of m) assert.ok(v > 9 && v <= 10, `${m}`);
  core.close(id);
});

for (const how of ["copy", "engine"]) {
  test(`a save writes each cropped page's /CropBox (${how})`, { skip: skip || (!qpdf && "qpdf is not installed") }, async () => {
    const dir = mkdtempSync(path.join(tmpdir(), "quibra-crop-"));
    try {
      // Page 2 of the source turned by its own /Rotate.
      const plain = path.join(dir, "a.pdf");
      const turned = path.join(dir, "b.pdf");
      writeFileSync(plain, makeFixturePdf(3, "A"));
      execFileSync("qpdf", [plain, "--rotate=+90:2", turned]);
      const id = open(readFileSync(turned));
      core.copyFirst = how === "copy";
      const pages = [
        { src: id, index: 0, rotation: 0, crop: [10, 20, 30, 40] },
        { src: id, index: 1, rotation: 90, crop: [10, 20, 30, 40] },
        { src: id, index: 2, rotation: 0 },
        { src: null, index: -1, rotation: 0, blank: [200, 100], crop: [0, 0, 50, 0] },
      ];
      const bytes = concat(await core.produce(pages));
      assert.equal(core.lastWrite.how, how);
      const got = pagesOf(bytes);
      assert.deepEqual(got[0].crop, [40, 30, 280, 390]);
      // Drawn turned a quarter, the drawn top is the page's left side.
      assert.deepEqual(got[1].crop, [10, 40, 280, 380]);
      assert.equal(got[1].rotate, 180);
      assert.equal(got[2].crop, null);
      assert.deepEqual(got[3].crop, [0, 50, 200, 100]);
      // Opened again, the pages are drawn as cropped.
      const back = open(bytes);
      assert.deepEqual(core.pageSize(back, 0), [240, 360]);
      assert.deepEqual(core.pageSize(back, 1), [270, 340]);
      core.close(back);
      core.close(id);
    } finally {
      core.copyFirst = true;
      rmSync(dir, { recursive: true, force: true });
    }
  });
}

test("margins wider than the page (its size unknown when cropped) leave the page its own box", { skip: skip || (!qpdf && "qpdf is not installed") }, async () => {
  const id = open(makeFixturePdf(1, "A"));
  const bytes = concat(await core.produce([{ src: id, index: 0, rotation: 0, crop: [0, 200, 0, 200] }]));
  assert.equal(pagesOf(bytes)[0].crop, null);
  core.close(id);
});

test("a document of one file unchanged but for a crop is written again, not as the file's bytes", { skip: skip || (!qpdf && "qpdf is not installed") }, async () => {
  const source = makeFixturePdf(2, "A");
  const id = open(source);
  const bytes = concat(await core.produce([{ src: id, index: 0, rotation: 0, crop: [0, 0, 100, 0] }, { src: id, index: 1, rotation: 0 }]));
  assert.notEqual(core.lastWrite.how, "original");
  assert.deepEqual(pagesOf(bytes)[0].crop, [0, 100, 300, 400]);
  core.close(id);
});

// ---- Trimming white margins, as a job ----

import { Jobs } from "../src/js/model/jobs.js";

function trimSetup(margins) {
  const wb = docOf();
  wb.insertBlank(3);
  const asked = [];
  const engine = {
    cancel() {},
    async inkMargins(src, index) {
      asked.push(index);
      return margins(index);
    },
  };
  const ui = { messages: [], t: (k, v) => (v ? `${k} ${JSON.stringify(v)}` : k), native: () => true, errorText: (e) => e.message, message(kind, text) { this.messages.push(`${kind}: ${text}`); }, progress() {}, busy() {} };
  return { wb, asked, ui, jobs: new Jobs({ wb, engine, host: {}, ui }) };
}

test("trimming crops each page to what it shows in one edit; white and blank pages stay", async () => {
  const { wb, jobs, asked, ui } = trimSetup((i) => (i === 1 ? null : [5.5, 6, 7, 8]));
  const doc = wb.current();
  const r = await jobs.trimMargins(doc, wb.keysAt([0, 1, 2, 3]));
  assert.deepEqual(r, { status: "trimmed", changed: 2 });
  assert.deepEqual(asked, [0, 1, 2], "the blank page is not drawn");
  assert.deepEqual(doc.pages.map((p) => p.crop ?? null), [[5.5, 6, 7, 8], null, [5.5, 6, 7, 8], null]);
  assert.equal(doc.undo.length, 2, "the blank page and the trim");
  assert.match(ui.messages.at(-1), /trimmedPages/);
  wb.undo();
  assert.ok(doc.pages.every((p) => !p.crop));
});

test("a trim cancelled or failing changes nothing", async () => {
  let s;
  s = trimSetup((i) => {
    if (i === 1) s.jobs.cancel();
    return [1, 1, 1, 1];
  });
  assert.equal((await s.jobs.trimMargins(s.wb.current(), s.wb.keysAt([0, 1, 2]))).status, "cancelled");
  assert.ok(s.wb.current().pages.every((p) => !p.crop));
  s = trimSetup(() => {
    throw Object.assign(new Error("page 1"), { code: "damaged" });
  });
  const r = await s.jobs.trimMargins(s.wb.current(), s.wb.keysAt([0]));
  assert.equal(r.status, "error");
  assert.ok(s.wb.current().pages.every((p) => !p.crop));
});
