// Reads a saved PDF with qpdf (not with the app's own engine) and prints its
// bookmarks and links as JSON: {outline: [[title, page, [children]]],
// links: [[target page of each internal link] per page], encrypted}.
// Pages are 0-based; a link or bookmark without a reachable page gives -1.
// Usage: node workbench-check.mjs FILE.pdf
import { execFileSync } from "node:child_process";

const file = process.argv[2];
const run = (...args) => {
  try {
    return execFileSync("qpdf", args, { maxBuffer: 1 << 28 }).toString();
  } catch (e) {
    // Exit code 3: warnings only.
    if (e.status === 3) return e.stdout.toString();
    throw e;
  }
};
const json = JSON.parse(run("--json=2", "--json-key=pages", "--json-key=outlines", "--json-key=qpdf", file));
const objects = json.qpdf[1];
const get = (ref) => {
  const o = typeof ref === "string" && /^\d+ \d+ R$/.test(ref) ? objects[`obj:${ref}`] : ref;
  return o && typeof o === "object" && "value" in o ? o.value : o;
};
const pageOf = new Map(json.pages.map((p, i) => [p.object, i]));
const catalog = get(objects.trailer.value["/Root"]);

// Named destinations: a flat or nested name tree, or the old /Dests dictionary.
const named = new Map();
const walk = (node, depth = 0) => {
  node = get(node);
  if (!node || depth > 32) return;
  const names = get(node["/Names"]) ?? [];
  for (let i = 0; i + 1 < names.length; i += 2) named.set(names[i].replace(/^[ub]:/, ""), get(names[i + 1]));
  for (const kid of get(node["/Kids"]) ?? []) walk(kid, depth + 1);
};
walk(get(catalog["/Names"])?.["/Dests"]);
for (const [k, v] of Object.entries(get(catalog["/Dests"]) ?? {})) named.set(k.replace(/^\//, ""), get(v));

function target(dest) {
  dest = get(dest);
  if (typeof dest === "string") dest = get(named.get(dest.replace(/^[ub]:/, "").replace(/^\//, "")));
  if (dest && !Array.isArray(dest) && dest["/D"]) dest = get(dest["/D"]);
  return Array.isArray(dest) && pageOf.has(dest[0]) ? pageOf.get(dest[0]) : -1;
}

const links = json.pages.map((p) => {
  const page = get(p.object);
  return (get(page["/Annots"]) ?? [])
    .map(get)
    .filter((a) => a["/Subtype"] === "/Link")
    .map((a) => {
      if (a["/Dest"]) return target(a["/Dest"]);
      const act = get(a["/A"]);
      return act && act["/S"] === "/GoTo" ? target(act["/D"]) : null;
    })
    .filter((t) => t !== null);
});
// qpdf gives no page for a destination that is a dictionary ({/D [...]},
// as a named one may be); it is then read here.
const outline = (nodes) =>
  nodes.map((n) => [n.title, n.destpageposfrom1 ? n.destpageposfrom1 - 1 : n.dest ? target(n.dest) : -1, ...(n.kids.length ? [outline(n.kids)] : [])]);
const encrypted = /File is encrypted/.test(run("--show-encryption", file));
console.log(JSON.stringify({ outline: outline(json.outlines), links, encrypted }));
