#!/usr/bin/env node
// Checks the byte-copying writer on real documents (not part of the test
// suite: it takes minutes). For each PDF under the given files and folders:
// all pages copied, then the same page count as qpdf's, `qpdf --check`
// clean, and three pages drawn by poppler at 30 dpi identical to the
// source's. Then the whole save as the app makes it (bookmarks, names and
// links added): the same bookmarks, and the same link targets on those
// pages, as the engine reads them in the source. Sources the copy refuses
// are counted by reason (the app writes those with the engine).
//
//   nice -n 19 node webapp/test/check-copy.mjs DIR... [--json out.json]
import { spawnSync } from "node:child_process";
import { readFileSync, statSync, writeFileSync } from "node:fs";
import path from "node:path";
import { copyPages, CopyUnsupported } from "../src/js/engine/pdfcopy.js";
import { buildOutline } from "../src/js/model/outline.js";
import { concat, needCore, pdfArguments, scratch } from "./pdfsetup.mjs";

const { files, jsonOut } = pdfArguments();
const core = await needCore();
core.keepOriginal = false; // the copy is what is checked
const { dir } = scratch("quibra-check-copy-");
const run = (cmd, a) => spawnSync(cmd, a, { encoding: "latin1", maxBuffer: 1 << 28 });

function ppm(file, page) {
  const r = spawnSync("pdftoppm", ["-r", "30", "-f", String(page), "-l", String(page), file], { maxBuffer: 1 << 28 });
  return r.status === 0 ? r.stdout : null;
}

const results = [];
for (const [k, file] of files.entries()) {
  const r = { file, size: statSync(file).size };
  results.push(r);
  const bytes = readFileSync(file);
  let pages;
  try {
    pages = core.open("s", bytes).pages;
  } catch (e) {
    r.result = `engine refuses: ${e.code}`;
    continue;
  }
  const t0 = performance.now();
  try {
    const out = concat(
      await copyPages({
        bytesOf: () => bytes,
        pages: Array.from({ length: pages }, (_, index) => ({ src: "s", index })),
        pageCounts: new Map([["s", pages]]),
      }),
    );
    r.ms = Math.round(performance.now() - t0);
    const outFile = path.join(dir, "out.pdf");
    writeFileSync(outFile, out);
    const problems = [];
    const n = Number(run("qpdf", ["--show-npages", file]).stdout);
    const m = Number(run("qpdf", ["--show-npages", outFile]).stdout);
    if (n !== m) problems.push(`pages ${m}, qpdf reads ${n} in the source`);
    const check = run("qpdf", ["--check", outFile]);
    if (check.status !== 0) {
      const why = (c) => (c.stdout + c.stderr).split("\n").filter((l) => /WARNING|ERROR|error/i.test(l)).map((l) => l.replace(/^.*?\.pdf[^:]*: /, ""));
      const src = run("qpdf", ["--check", file]);
      // Faults the source has, copied with its objects, are the source's.
      const own = why(check).filter((l) => !why(src).includes(l));
      if (own.length || check.status > src.status) problems.push(`qpdf --check ${check.status}: ${own[0] ?? ""}`);
      else r.note = `qpdf --check warns as on the source: ${why(check)[0]}`;
    }
    for (const page of new Set([1, Math.ceil(pages / 2), pages])) {
      const a = ppm(file, page);
      const b = ppm(outFile, page);
      if (!a || !b || !a.equals(b)) problems.push(`page ${page} draws differently`);
    }
    // The save: what the app writes, read back by the engine.
    const all = Array.from({ length: pages }, (_, index) => ({ src: "s", index }));
    const want = buildOutline(all, new Map([["s", { name: "", outline: core.outline("s") }]]));
    const saved = concat(await core.produce(all));
    if (core.lastWrite.how !== "copy") problems.push(`saved the engine's way: ${core.lastWrite.why}`);
    core.open("o", saved);
    try {
      const strip = (nodes, key) => nodes.map((n) => [n.title, n[key], strip(n.children, key)]);
      if (JSON.stringify(strip(core.outline("o"), "page")) !== JSON.stringify(strip(want, "pos"))) problems.push("bookmarks differ");
      for (const page of new Set([1, Math.ceil(pages / 2), pages])) {
        const targets = (id) => JSON.stringify([...core.linkTargets(id, page - 1)].map(([k, t]) => [k, t.page]));
        if (targets("o") !== targets("s")) problems.push(`links of page ${page} differ`);
      }
    } finally {
      core.close("o");
    }
    r.result = problems.length ? `FAULT: ${problems.join("; ")}` : r.note ? "ok, source's warnings" : "ok";
  } catch (e) {
    r.result = e instanceof CopyUnsupported ? `fallback: ${e.message}` : `ERROR: ${e.stack}`;
  } finally {
    core.close("s");
  }
  console.log(`${k + 1}/${files.length} ${r.result.split("\n")[0]}  ${file} ${r.ms ?? ""}`);
}

const tally = new Map();
for (const r of results) {
  const key = r.result.replace(/\d+/g, "N").split("\n")[0];
  tally.set(key, (tally.get(key) ?? 0) + 1);
}
console.log(`\n${results.length} documents`);
for (const [key, n] of [...tally].sort((a, b) => b[1] - a[1])) console.log(`${String(n).padStart(5)}  ${key}`);
if (jsonOut) writeFileSync(jsonOut, JSON.stringify(results, null, 1));
