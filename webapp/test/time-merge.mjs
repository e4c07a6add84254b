#!/usr/bin/env node
// Merges every page of the given PDFs with the engine as the app does
// (sources opened in PDFium, then produce(): the byte copy, or with
// --engine the engine's own import) and writes the result; prints the
// times of opening and of merging and writing. Run it under
// `/usr/bin/time -v` for the peak memory.
//
//   node webapp/test/time-merge.mjs [--engine] out.pdf a.pdf b.pdf ...
import { closeSync, openSync, readFileSync, writeSync } from "node:fs";
import { makeCore } from "./pdfium.mjs";

const args = process.argv.slice(2);
const engine = args[0] === "--engine";
if (engine) args.shift();
const [out, ...inputs] = args;
const core = await makeCore();
core.keepOriginal = false; // a merge of one file unchanged would not be written again
if (!core) throw new Error("@embedpdf/pdfium is not installed (set QUIBRA_NODE_MODULES)");
core.copyFirst = !engine;

let t = performance.now();
const pages = [];
const names = new Map();
inputs.forEach((file, k) => {
  const id = `s${k}`;
  const { pages: n } = core.open(id, readFileSync(file));
  names.set(id, file);
  for (let index = 0; index < n; index++) pages.push({ src: id, index });
});
const opened = performance.now() - t;
t = performance.now();
const pieces = await core.produce(pages, { names, title: "merged" });
const produced = performance.now() - t;
const size = pieces.reduce((n, p) => n + p.length, 0);
const fd = openSync(out, "w");
for (const p of pieces) writeSync(fd, p);
closeSync(fd);
const heap = core.M.HEAPU8.length;
console.log(
  JSON.stringify({
    way: core.lastWrite,
    pages: pages.length,
    openMs: Math.round(opened),
    mergeAndWriteMs: Math.round(produced),
    outBytes: size,
    wasmHeapMB: Math.round(heap / 1e6),
  }),
);
