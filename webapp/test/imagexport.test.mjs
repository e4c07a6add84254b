// Pages as PNG images: the size each is drawn at (bounded), the names, and
// the ZIP that holds them, read back by Python's zipfile and unzip.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { createRequire } from "node:module";
import { mkdtempSync, writeFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { imageScale, imageName, archiveName, zipSize, ImageZip, MAX_PIXELS, MAX_SIDE } from "../src/js/model/imagexport.js";
import { concatBytes } from "../src/js/base/base64.js";
import { findModules } from "./pdfium.mjs";

const modules = findModules();
const fflate = modules ? createRequire(path.join(modules, "resolve.js"))("fflate") : null;
const skip = fflate ? false : "fflate is not installed";

test("a page is drawn at the resolution asked, unless that passes the bounds", () => {
  // A4 at 72, 150 and 300 dpi.
  for (const [dpi, w, h] of [
    [72, 595, 842],
    [150, 1240, 1754],
    [300, 2480, 3508],
  ]) {
    const r = imageScale([595.28, 841.89], dpi);
    assert.deepEqual([r.width, r.height, r.reduced], [w, h, false], `${dpi}`);
  }
  // A0 at 300 dpi would be 140 million pixels: drawn at what fits.
  const a0 = imageScale([2384, 3370], 300);
  assert.equal(a0.reduced, true);
  assert.ok(a0.width * a0.height <= MAX_PIXELS * 1.001);
  // A long strip: its longest side is bounded.
  const strip = imageScale([14400, 100], 300);
  assert.ok(strip.width <= MAX_SIDE && strip.reduced);
});

test("images and their archive are named after the document and the pages", () => {
  assert.equal(imageName("Report.pdf", 3), "Report-p3.png");
  assert.equal(archiveName("Report.pdf", [1, 2, 3, 7]), "Report-p1-3,7.zip");
  const many = Array.from({ length: 60 }, (_, i) => 2 * i + 1);
  assert.equal(archiveName("Report.pdf", many), "Report-png.zip");
});

function readZip(bytes) {
  const dir = mkdtempSync(path.join(tmpdir(), "quibra-zip-"));
  try {
    const file = path.join(dir, "out.zip");
    writeFileSync(file, bytes);
    execFileSync("unzip", ["-tq", file], { stdio: "ignore" });
    const script = [
      "import json, sys, zipfile",
      "z = zipfile.ZipFile(sys.argv[1])",
      "print(json.dumps([[i.filename, i.compress_type, list(z.read(i))] for i in z.infolist()]))",
    ].join("\n");
    return JSON.parse(execFileSync("python3", ["-c", script, file], { encoding: "utf8", maxBuffer: 1 << 26 }));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

test("the ZIP holds each image stored as it is, handed on piece by piece", { skip }, () => {
  const pieces = [];
  const zip = new ImageZip(fflate, (chunk) => pieces.push(chunk));
  const files = [
    ["Relazione è-p1.png", new Uint8Array([137, 80, 78, 71, 1, 2, 3])],
    ["Relazione è-p2.png", new Uint8Array(70000).map((_, i) => i % 251)],
    ["Relazione è-p3.png", new Uint8Array(0)],
  ];
  for (const [name, bytes] of files) {
    const before = pieces.length;
    zip.add(name, bytes);
    assert.ok(pieces.length > before, "each file's bytes go out as it is added");
  }
  zip.end();
  const bytes = concatBytes(pieces);
  assert.equal(zip.size, bytes.length);
  const read = readZip(bytes);
  assert.deepEqual(
    read.map(([name, method]) => [name, method]),
    files.map(([name]) => [name, 0]),
  );
  read.forEach(([, , data], i) => assert.deepEqual(data, [...files[i][1]]));
  // The estimate a bound is checked with is not below the real size.
  assert.ok(zipSize(files.map(([name, b]) => ({ name, size: b.length }))) >= bytes.length);
});

test("a ZIP given up writes nothing more", { skip }, () => {
  const pieces = [];
  const zip = new ImageZip(fflate, (chunk) => pieces.push(chunk));
  zip.add("a.png", new Uint8Array([1, 2, 3]));
  const n = pieces.length;
  zip.abort();
  assert.equal(pieces.length, n);
});

// ---- The export job, with stand-ins for the engine, the host and the page ----

import { Jobs } from "../src/js/model/jobs.js";
import { Workbench } from "../src/js/model/doc.js";

function exportSetup({ native = true, panel, reduced = () => false, big = false, onImage } = {}) {
  const wb = new Workbench();
  wb.addSource(wb.reserveSource(), "report.pdf", 5);
  const drawn = [];
  const engine = {
    cancel() {},
    async imagePng(page, dpi) {
      drawn.push([page.index, dpi]);
      onImage?.(drawn.length);
      if (big) return { bytes: { length: 2 ** 31 }, reduced: false };
      return { bytes: new Uint8Array([137, 80, 78, 71, page.index]), reduced: reduced(page) };
    },
  };
  const uploads = [];
  const host = {
    beginUpload: async (kind, name, { stop }) => {
      const up = {
        kind,
        name,
        pieces: [],
        state: "open",
        async push(piece) {
          if (stop()) throw Object.assign(new Error("cancelled"), { code: "cancelled" });
          this.pieces.push(piece.slice());
        },
        async finish() {
          this.state = "finished";
          if (kind === "archive") return name;
          return panel === undefined ? `/out/${name}` : panel;
        },
        async abort() {
          if (this.state === "open") this.state = "given up";
        },
      };
      uploads.push(up);
      return up;
    },
    downloadBytes: (name, pieces, type) => uploads.push({ kind: "download", name, pieces, type }),
  };
  const ui = {
    messages: [],
    t: (key, vars) => (vars ? `${key} ${JSON.stringify(vars)}` : key),
    native: () => native,
    errorText: (e) => e.message,
    message(kind, text) {
      this.messages.push(`${kind}: ${text}`);
    },
    progress() {},
    busy() {},
  };
  const jobs = new Jobs({ wb, engine, host, ui });
  return { jobs, wb, doc: wb.current(), drawn, uploads, ui };
}

test("the selected pages go as one ZIP of PNGs named after their places, saved or archived", { skip }, async () => {
  for (const where of ["save", "archive"]) {
    const { jobs, wb, doc, drawn, uploads } = exportSetup();
    const r = await jobs.exportImages(doc, wb.keysAt([3, 0, 2]), { dpi: 300, where, zipLib: fflate });
    assert.equal(r.status, where === "save" ? "saved" : "archived");
    assert.equal(r.images, 3);
    assert.deepEqual(drawn, [
      [0, 300],
      [2, 300],
      [3, 300],
    ]);
    const [up] = uploads;
    assert.equal(up.kind, where);
    assert.equal(up.name, "report-p1,3-4.zip");
    assert.equal(up.state, "finished");
    const files = readZip(concatBytes(up.pieces));
    assert.deepEqual(
      files.map(([name, , data]) => [name, data.at(-1)]),
      [
        ["report-p1.png", 0],
        ["report-p3.png", 2],
        ["report-p4.png", 3],
      ],
    );
    assert.equal(r.size, concatBytes(up.pieces).length);
  }
});

test("one page goes as a PNG alone; outside the host it is downloaded", { skip }, async () => {
  const one = exportSetup();
  const r = await one.jobs.exportImages(one.doc, one.wb.keysAt(1), { dpi: 72, zipLib: fflate });
  assert.equal(r.status, "saved");
  assert.equal(one.uploads[0].name, "report-p2.png");
  assert.deepEqual([...concatBytes(one.uploads[0].pieces)], [137, 80, 78, 71, 1]);
  const browser = exportSetup({ native: false });
  const d = await browser.jobs.exportImages(browser.doc, browser.wb.keysAt([0, 1]), { dpi: 150, zipLib: fflate });
  assert.equal(d.status, "downloaded");
  const [down] = browser.uploads;
  assert.equal(down.type, "application/zip");
  assert.equal(readZip(concatBytes(down.pieces)).length, 2);
});

test("an export cancelled, refused at the panel or too large leaves nothing in the host", { skip }, async () => {
  let s;
  s = exportSetup({ onImage: (n) => n === 2 && s.jobs.cancel() });
  const c = await s.jobs.exportImages(s.doc, s.wb.keysAt([0, 1, 2, 3]), { dpi: 150, zipLib: fflate });
  assert.equal(c.status, "cancelled");
  assert.equal(s.drawn.length, 2, "no page drawn after the cancel");
  assert.equal(s.uploads[0].state, "given up");

  s = exportSetup({ panel: null });
  const p = await s.jobs.exportImages(s.doc, s.wb.keysAt([0, 1]), { dpi: 150, zipLib: fflate });
  assert.equal(p.status, "cancelled");

  s = exportSetup({ big: true });
  const b = await s.jobs.exportImages(s.doc, s.wb.keysAt([0, 1]), { dpi: 300, zipLib: fflate });
  assert.equal(b.status, "error");
  assert.match(b.error, /exportTooLarge/);
  assert.equal(s.uploads[0].state, "given up");
  assert.equal(s.uploads[0].pieces.length, 0);

  s = exportSetup();
  assert.equal((await s.jobs.exportImages(s.doc, new Set(), { dpi: 150, zipLib: fflate })).status, "empty");
});

test("pages drawn smaller than asked are said so", { skip }, async () => {
  const s = exportSetup({ reduced: (page) => page.index === 0 });
  const r = await s.jobs.exportImages(s.doc, s.wb.keysAt([0, 1]), { dpi: 300, zipLib: fflate });
  assert.equal(r.reduced, 1);
  assert.match(s.ui.messages.at(-1), /exportReduced/);
});
