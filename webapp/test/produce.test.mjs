// Producing documents with pdf-lib: the pages, their order and their
// rotation must come out as arranged.
import { test } from "node:test";
import assert from "node:assert/strict";
import { loadPdfLib } from "./pdflib.mjs";
import { producePdf } from "../src/js/produce.js";
import { makeFixturePdf, fixtureSize } from "../src/js/fixture.js";

const PDFLib = loadPdfLib();
const skip = PDFLib ? false : "pdf-lib is not installed (set QUIBRA_NODE_MODULES)";

async function sources(pagesByLabel) {
  const docs = new Map();
  for (const [label, n] of Object.entries(pagesByLabel)) {
    docs.set(label, await PDFLib.PDFDocument.load(await makeFixturePdf(PDFLib, n, label)));
  }
  return docs;
}

// [label, index, rotation] of each page, recognised by its size.
async function describe(bytes) {
  const doc = await PDFLib.PDFDocument.load(bytes);
  return doc.getPages().map((p) => {
    const { width, height } = p.getSize();
    const index = (width - 300) / 10;
    const label = String.fromCharCode(65 + (height - 400) / 10);
    return [label, index, p.getRotation().angle];
  });
}

test("merge, reorder, rotate and delete come out as arranged", { skip }, async () => {
  const docs = await sources({ A: 3, B: 2 });
  const pages = [
    { src: "B", index: 1, rotation: 0 },
    { src: "A", index: 0, rotation: 90 },
    { src: "A", index: 2, rotation: 270 },
    { src: "B", index: 0, rotation: 180 },
  ];
  const out = await producePdf(PDFLib, pages, (s) => docs.get(s), { title: "t" });
  assert.deepEqual(await describe(out), [
    ["B", 1, 0],
    ["A", 0, 90],
    ["A", 2, 270],
    ["B", 0, 180],
  ]);
  const doc = await PDFLib.PDFDocument.load(out, { updateMetadata: false });
  assert.equal(doc.getProducer(), "quibra");
  assert.equal(doc.getTitle(), "t");
});

test("the same page used twice becomes two pages", { skip }, async () => {
  const docs = await sources({ A: 2 });
  const pages = [
    { src: "A", index: 1, rotation: 0 },
    { src: "A", index: 1, rotation: 90 },
    { src: "A", index: 1, rotation: 0 },
  ];
  const out = await producePdf(PDFLib, pages, (s) => docs.get(s));
  assert.deepEqual(await describe(out), [
    ["A", 1, 0],
    ["A", 1, 90],
    ["A", 1, 0],
  ]);
  const doc = await PDFLib.PDFDocument.load(out);
  const refs = doc.getPages().map((p) => p.ref.toString());
  assert.equal(new Set(refs).size, 3);
});

test("a page's own rotation is kept and the user's turn is added", { skip }, async () => {
  const base = await PDFLib.PDFDocument.load(await makeFixturePdf(PDFLib, 2, "C"));
  base.getPage(0).setRotation(PDFLib.degrees(90));
  base.getPage(1).setRotation(PDFLib.degrees(270));
  const src = await PDFLib.PDFDocument.load(await base.save());
  const pages = [
    { src: "C", index: 0, rotation: 90 },
    { src: "C", index: 1, rotation: 180 },
  ];
  const out = await producePdf(PDFLib, pages, () => src);
  assert.deepEqual(
    (await describe(out)).map((d) => d[2]),
    [180, 90],
  );
  assert.deepEqual(fixtureSize("C", 1), [310, 420]);
});

test("a page that does not exist is an error, not a shorter document", { skip }, async () => {
  const docs = await sources({ A: 2 });
  await assert.rejects(producePdf(PDFLib, [{ src: "A", index: 2, rotation: 0 }], (s) => docs.get(s)), /page 3/);
});
