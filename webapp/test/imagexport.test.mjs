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
