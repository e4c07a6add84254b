// The engine's warm-up document: PDFium must read and draw every page of it
// (a warm-up that fails silently would leave the engine cold), and qpdf
// must find it well formed.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, writeFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { makeCore } from "./pdfium.mjs";
import { makeWarmUpPdf } from "../src/js/warmup.js";

const core = await makeCore();

test("the warm-up document opens and every page draws text, shapes and its image", { skip: !core && "no engine" }, async () => {
  const bytes = await makeWarmUpPdf();
  const { pages } = core.open("warm", bytes);
  try {
    assert.equal(pages, 3);
    for (let i = 0; i < pages; i++) {
      const { width, height, data } = core.render("warm", i, 150);
      assert.ok(width > 100 && height > 100);
      let dark = 0;
      let coloured = 0;
      for (let p = 0; p < data.length; p += 4) {
        // Small text is grey at this size.
        if (data[p] < 160 && Math.abs(data[p] - data[p + 1]) < 20 && Math.abs(data[p] - data[p + 2]) < 20) dark++;
        if (Math.max(data[p], data[p + 1], data[p + 2]) - Math.min(data[p], data[p + 1], data[p + 2]) > 60) coloured++;
      }
      assert.ok(dark > 400, `page ${i + 1}: text drawn (${dark} dark pixels)`);
      assert.ok(coloured > 500, `page ${i + 1}: curves, shading and image drawn (${coloured} coloured pixels)`);
    }
  } finally {
    core.close("warm");
  }
});

test("qpdf finds the warm-up document well formed", async (t) => {
  try {
    execFileSync("qpdf", ["--version"], { stdio: "ignore" });
  } catch {
    return t.skip("qpdf is not installed");
  }
  const dir = mkdtempSync(path.join(tmpdir(), "quibra-warm-"));
  try {
    const file = path.join(dir, "warm.pdf");
    writeFileSync(file, await makeWarmUpPdf());
    execFileSync("qpdf", ["--check", file], { stdio: "pipe" });
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
