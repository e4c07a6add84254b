#!/usr/bin/env node
// Writes a small test PDF: node make-fixture.mjs OUT.pdf [PAGES] [LABEL] [outline,links]
// Page i of a fixture labelled L measures (300 + 10·i) × (400 + 10·(L − "A"))
// points, so tests can tell pages apart after merging and reordering. The
// fourth argument adds bookmarks and/or links (see src/js/engine/fixture.js).

import { writeFileSync } from "node:fs";
import { makeFixturePdf } from "../src/js/engine/fixture.js";

const [out, pagesArg = "3", label = "A", extras = ""] = process.argv.slice(2);
const pages = Number.parseInt(pagesArg, 10);
if (!out || !Number.isInteger(pages) || pages < 1) {
  console.error("usage: make-fixture.mjs OUT.pdf [PAGES>=1] [LABEL] [outline,links]");
  process.exit(2);
}
const want = new Set(extras.split(",").filter(Boolean));
writeFileSync(out, makeFixturePdf(pages, label, { outline: want.has("outline"), links: want.has("links") }));
