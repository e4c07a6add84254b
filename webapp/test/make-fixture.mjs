#!/usr/bin/env node
// Writes a small test PDF: node make-fixture.mjs OUT.pdf [PAGES] [LABEL]
// Page i of a fixture labelled L measures (300 + 10·i) × (400 + 10·(L − "A"))
// points, so tests can tell pages apart after merging and reordering.
// pdf-lib is taken from QUIBRA_NODE_MODULES (build/webapp/npm/node_modules)
// or webapp/node_modules.

import { writeFileSync } from "node:fs";
import { loadPdfLib } from "./pdflib.mjs";
import { makeFixturePdf } from "../src/js/fixture.js";

const [out, pagesArg = "3", label = "A"] = process.argv.slice(2);
const pages = Number.parseInt(pagesArg, 10);
if (!out || !Number.isInteger(pages) || pages < 1) {
  console.error("usage: make-fixture.mjs OUT.pdf [PAGES>=1] [LABEL]");
  process.exit(2);
}
const PDFLib = loadPdfLib();
if (!PDFLib) {
  console.error("pdf-lib not found: set QUIBRA_NODE_MODULES to the build tree's webapp/npm/node_modules");
  process.exit(2);
}
writeFileSync(out, await makeFixturePdf(PDFLib, pages, label));
