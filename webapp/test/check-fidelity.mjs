#!/usr/bin/env node
// What saves keep of real documents (not part of the test suite): for each
// PDF under the given files and folders, its parts as qpdf reads them (form
// fields, page labels, attachments, layers, structure tree, named
// destinations, bookmarks, size), then the same of the file saved as the app
// saves it: unchanged, with its first page deleted, and merged with itself.
//
//   nice -n 19 node webapp/test/check-fidelity.mjs DIR... [--json out.json]
import { spawnSync } from "node:child_process";
import { readFileSync, statSync, writeFileSync } from "node:fs";
import path from "node:path";
import { concat, needCore, pdfArguments, scratch } from "./pdfsetup.mjs";

const { files, jsonOut } = pdfArguments();
const core = await needCore();
const { dir } = scratch("quibra-check-fidelity-");

// The parts of the file `f` as qpdf reads them.
function parts(f) {
  const r = spawnSync("qpdf", ["--json", f], { encoding: "utf8", maxBuffer: 1 << 30 });
  let j;
  try {
    j = JSON.parse(r.stdout);
  } catch {
    return { error: r.stderr.trim().split("\n")[0] || "qpdf wrote no JSON" };
  }
  const objects = j.qpdf[1];
  const get = (v) => (typeof v === "string" && objects[`obj:${v}`] ? objects[`obj:${v}`].value : v);
  const catalog = get(objects.trailer.value["/Root"]) ?? {};
  let names = 0;
  const seen = new Set();
  const tree = (node, depth = 0) => {
    node = get(node);
    if (!node || depth > 64) return;
    names += (get(node["/Names"])?.length ?? 0) / 2;
    for (const kid of get(node["/Kids"]) ?? []) {
      if (seen.has(kid)) continue;
      seen.add(kid);
      tree(kid, depth + 1);
    }
  };
  tree(get(catalog["/Names"])?.["/Dests"]);
  names += Object.keys(get(catalog["/Dests"]) ?? {}).length;
  const count = (items) => items.reduce((n, o) => n + 1 + count(o.kids), 0);
  return {
    pages: j.pages.length,
    fields: j.acroform.fields.length,
    labels: j.pagelabels.length,
    attachments: Object.keys(j.attachments).length,
    layers: (get(get(catalog["/OCProperties"])?.["/OCGs"]) ?? []).length,
    tags: catalog["/StructTreeRoot"] ? 1 : 0,
    names,
    bookmarks: count(j.outlines),
    size: statSync(f).size,
  };
}

const rows = [];
let serial = 0;
for (const f of files) {
  const row = { file: f, source: parts(f) };
  rows.push(row);
  if (row.source.error) continue;
  const id = `s${++serial}`;
  try {
    const { pages } = core.open(id, readFileSync(f));
    const all = Array.from({ length: pages }, (_, index) => ({ src: id, index }));
    const cases = { unchanged: all, "first page deleted": all.slice(1), "merged with itself": [...all, ...all.map((p) => ({ ...p }))] };
    for (const [name, list] of Object.entries(cases)) {
      if (!list.length) continue;
      // Merged with itself: the same file opened twice, as two sources.
      let two = null;
      if (name === "merged with itself") {
        two = `s${++serial}`;
        core.open(two, readFileSync(f));
        for (let i = pages; i < list.length; i++) list[i].src = two;
      }
      const out = path.join(dir, "out.pdf");
      writeFileSync(out, concat(await core.produce(list, { names: new Map([[id, "a.pdf"], [two, "b.pdf"]]) })));
      row[name] = { ...parts(out), how: core.lastWrite.how };
      if (two) core.close(two);
    }
  } catch (e) {
    row.error = String(e?.message ?? e);
  } finally {
    core.close(id);
  }
  const s = row.source;
  const line = (k) => (row[k] ? `${k}: ${["fields", "labels", "attachments", "layers", "tags", "names", "bookmarks", "size"].map((x) => `${x} ${row[k][x]}`).join(", ")} (${row[k].how})` : "");
  console.log(`${f}\n  source: fields ${s.fields}, labels ${s.labels}, attachments ${s.attachments}, layers ${s.layers}, tags ${s.tags}, names ${s.names}, bookmarks ${s.bookmarks}, size ${s.size}`);
  for (const k of ["unchanged", "first page deleted", "merged with itself"]) if (row[k]) console.log(`  ${line(k)}`);
  if (row.error) console.log(`  error: ${row.error}`);
}
if (jsonOut) writeFileSync(jsonOut, JSON.stringify(rows, null, 1));
