// The engine's warm-up document: PDFium must read and draw every page of it
// (a warm-up that fails silently would leave the engine cold), and qpdf
// must find it well formed.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { mkdtempSync, writeFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { makeCore } from "./pdfium.mjs";
import { makeWarmUpPdf, FONT_KINDS } from "../warmup/document.js";
import { glyphWidth } from "../warmup/fonts.js";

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

// The bounding box, control points included, of the outline PDFium reads
// for character `unicode` of `font`, in thousandths of an em (font units).
function glyphBox(P, M, font, unicode) {
  const path = P.FPDFFont_GetGlyphPath(font, unicode, 1);
  assert.ok(path, `glyph ${unicode} has an outline`);
  const xy = core.malloc(8);
  const box = [Infinity, Infinity, -Infinity, -Infinity];
  try {
    for (let i = 0; i < P.FPDFGlyphPath_CountGlyphSegments(path); i++) {
      assert.ok(P.FPDFPathSegment_GetPoint(P.FPDFGlyphPath_GetGlyphPathSegment(path, i), xy, xy + 4));
      const [x, y] = [M.HEAPF32[xy >> 2], M.HEAPF32[(xy >> 2) + 1]];
      box[0] = Math.min(box[0], x);
      box[1] = Math.min(box[1], y);
      box[2] = Math.max(box[2], x);
      box[3] = Math.max(box[3], y);
    }
  } finally {
    core.free(xy);
  }
  return box.map((v) => Math.round(v * 1000));
}

// A font program the engine could not read would be replaced by a
// look-alike without a word: the warm-up would then leave that reader cold.
// The embedded fonts page 1 of a warm-up document draws with: Map of base
// name to the engine's font; fn(seen) runs while the page is open.
function withEmbeddedFonts(bytes, fn) {
  const { P, M } = core;
  core.open("warm", bytes);
  const page = P.FPDF_LoadPage(core.source("warm").doc, 0);
  try {
    const seen = new Map();
    for (let i = 0; i < P.FPDFPage_CountObjects(page); i++) {
      const obj = P.FPDFPage_GetObject(page, i);
      if (P.FPDFPageObj_GetType(obj) !== 1) continue; // text
      const font = P.FPDFTextObj_GetFont(obj);
      const need = P.FPDFFont_GetBaseFontName(font, 0, 0);
      const buf = core.malloc(need);
      P.FPDFFont_GetBaseFontName(font, buf, need);
      const name = M.UTF8ToString(buf);
      core.free(buf);
      // The subset tag comes off simple fonts' names.
      const base = name.replace(/^[A-Z]{6}\+/, "");
      if (base.startsWith("QuibraWarm") && !seen.has(base)) seen.set(base, font);
    }
    return fn(seen, P.FPDFPage_CountObjects(page));
  } finally {
    P.FPDF_ClosePage(page);
    core.close("warm");
  }
}

test("the engine reads each embedded font of the warm-up document from its own program", { skip: !core && "no engine" }, async () => {
  const { P, M } = core;
  withEmbeddedFonts(await makeWarmUpPdf(), (seen) => {
    assert.deepEqual([...seen.keys()].sort(), ["QuibraWarmCFF", "QuibraWarmCID", "QuibraWarmT1", "QuibraWarmTT"]);
    for (const [name, font] of seen) {
      assert.equal(P.FPDFFont_GetIsEmbedded(font), 1, name);
      // "A" as drawn: its outer contour runs from y = 0 to 700, and its
      // sides bulge out of x = 50 and the width less 110: in CFF and Type 1
      // through control points 90 units out; in TrueType through one
      // quadratic point 90 out, which the engine hands on as two cubic
      // ones 60 out.
      const bulge = name.endsWith("TT") ? 60 : 90;
      assert.deepEqual(glyphBox(P, M, font, 0x41), [50 - bulge, 0, glyphWidth(1) - 110 + bulge, 700], name);
    }
  });
});

// The benchmark weighs each kind by leaving it out: the lines it set are
// set in the standard fonts then, so that the page draws as much text.
test("a warm-up document made without some kinds of font embeds only the others", { skip: !core && "no engine" }, async () => {
  const names = { cid: "QuibraWarmCID", cff: "QuibraWarmCFF", type1: "QuibraWarmT1", truetype: "QuibraWarmTT" };
  const objects = withEmbeddedFonts(await makeWarmUpPdf(), (_, n) => n);
  for (const kinds of [[], ["cff"], ["cid", "type1"], FONT_KINDS.filter((k) => k !== "truetype")]) {
    withEmbeddedFonts(await makeWarmUpPdf(3, { kinds }), (seen, n) => {
      assert.deepEqual([...seen.keys()].sort(), kinds.map((k) => names[k]).sort(), kinds.join(","));
      assert.equal(n, objects, `${kinds.join(",")}: as many page objects`);
    });
  }
});

// Runs fn(file) on the warm-up document written to a temporary file, or
// skips when `tool` (checked with `versionArg`) is not installed.
async function withWarmFile(t, [tool, versionArg], missing, fn) {
  try {
    execFileSync(tool, [versionArg], { stdio: "ignore" });
  } catch {
    return t.skip(`${missing} is not installed`);
  }
  const dir = mkdtempSync(path.join(tmpdir(), "quibra-warm-"));
  try {
    const file = path.join(dir, "warm.pdf");
    writeFileSync(file, await makeWarmUpPdf());
    await fn(file, dir);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

test("poppler reads the warm-up document's embedded fonts without a complaint", (t) =>
  withWarmFile(t, ["pdffonts", "-v"], "poppler-utils", (file, dir) => {
    const fonts = execFileSync("pdffonts", [file], { encoding: "utf8" });
    for (const [name, type] of [
      ["QWARMA+QuibraWarmCID", "CID Type 0C"],
      ["QWARMB+QuibraWarmCFF", "Type 1C"],
      ["QWARMC+QuibraWarmT1", "Type 1"],
      ["QWARMD+QuibraWarmTT", "TrueType"],
    ]) {
      assert.match(fonts, new RegExp(`^${name.replace("+", "\\+")}\\s+${type}\\s+\\S+\\s+yes`, "m"), name);
    }
    const drawn = spawnSync("pdftoppm", ["-r", "30", "-png", file, path.join(dir, "page")], { encoding: "utf8" });
    assert.equal(drawn.status, 0);
    assert.equal(drawn.stderr, "");
  }));

test("qpdf finds the warm-up document well formed", (t) =>
  withWarmFile(t, ["qpdf", "--version"], "qpdf", (file) => {
    execFileSync("qpdf", ["--check", file], { stdio: "pipe" });
  }));
