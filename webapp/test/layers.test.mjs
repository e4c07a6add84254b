// The web app's folders are layers: a module imports from its own folder or
// from a lower one, never upward, so that each folder can be read (and
// tested) without those above it:
//
//   base < model < engine < host < ui < main.js
//
// base: small helpers; model: the documents and jobs, no DOM; engine: PDFium,
// its worker and the PDF byte readers and writers; host: the host's
// interface and the test hook; ui: the page's views and commands; main.js:
// makes the parts and hands them to each other.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, readdirSync, existsSync } from "node:fs";
import { spawnSync } from "node:child_process";
import path from "node:path";
import { fileURLToPath } from "node:url";

export const RANKS = ["base", "model", "engine", "host", "ui", "."];

const srcDir = path.join(path.dirname(fileURLToPath(import.meta.url)), "..", "src");
const jsDir = path.join(srcDir, "js");

// Every module specifier a script names: static imports and re-exports,
// dynamic imports, and URLs made relative to the module (a worker's script).
// A dynamic import of anything but a string literal cannot be checked and
// is returned as null.
export function specifiers(source) {
  // Comments that start a line out: a "/*" or "//" later on a line may be
  // in a string ("image/*", a URL).
  const code = source
    .replace(/^\s*\/\*[\s\S]*?\*\//gm, " ")
    .split("\n")
    .map((line) => (/^\s*\/\//.test(line) ? "" : line))
    .join("\n");
  const found = [];
  for (const m of code.matchAll(/(?:^|[;\n}])\s*import\s*(?:[\w$*{}\s,]+?\s*from\s*)?["']([^"']+)["']/g)) found.push(m[1]);
  for (const m of code.matchAll(/\bexport\s*(?:\*(?:\s*as\s+[\w$]+)?|\{[^}]*\})\s*from\s*["']([^"']+)["']/g)) found.push(m[1]);
  for (const m of code.matchAll(/\bimport\s*\(\s*(?:(["'])([^"']+)\1\s*\)|(?=[^\s"']))/g)) found.push(m[2] ?? null);
  for (const m of code.matchAll(/\bnew\s+URL\s*\(\s*["']([^"']+)["']\s*,\s*import\.meta\.url\s*\)/g)) found.push(m[1]);
  return found;
}

// The folder (layer) of a file under src/js; "." for the top.
function layerOf(file) {
  const rel = path.relative(jsDir, file).split(path.sep);
  return rel.length === 1 ? "." : rel[0];
}

function modules() {
  return readdirSync(jsDir, { recursive: true })
    .filter((f) => f.endsWith(".js"))
    .map((f) => path.join(jsDir, f))
    .sort();
}

// file -> [{specifier, target}] for the imports within src/js.
function graph() {
  const edges = new Map();
  for (const file of modules()) {
    const list = [];
    for (const specifier of specifiers(readFileSync(file, "utf8"))) {
      assert.ok(specifier !== null, `${path.relative(jsDir, file)}: a dynamic import of a computed name`);
      assert.ok(specifier.startsWith("./") || specifier.startsWith("../"), `${path.relative(jsDir, file)}: "${specifier}" is not relative`);
      const target = path.resolve(path.dirname(file), specifier);
      // The vendored engine and the warm-up document are put beside js/
      // when the web root is assembled.
      if (path.relative(jsDir, target).startsWith("..")) continue;
      list.push({ specifier, target });
    }
    edges.set(file, list);
  }
  return edges;
}

test("the import reader finds every form of import, and none in comments or strings", () => {
  const source = [
    'import { a, b as c } from "./one.js";',
    "import * as two from '../base/two.js';",
    'import "./three.js";',
    "import {",
    "  d,",
    "  e,",
    '} from "../model/four.js";',
    'export { f } from "./five.js";',
    'export * from "./six.js";',
    'const seven = await import("../ui/seven.js");',
    'const url = new URL("./eight.js", import.meta.url);',
    "const nine = await import(name);",
    '// import { x } from "./comment.js";',
    '/* import y from "./block.js"; */',
    'const s = "import z from ./not.js";',
    'const svg = "http://www.w3.org/2000/svg";',
    'input.accept = "image/*";',
    'import { g } from "./after-glob.js"; // */',
    "/* a comment",
    '   import h from "./in-comment.js";',
    "*/",
  ].join("\n");
  assert.deepEqual(specifiers(source), [
    "./one.js",
    "../base/two.js",
    "./three.js",
    "../model/four.js",
    "./after-glob.js",
    "./five.js",
    "./six.js",
    "../ui/seven.js",
    null,
    "./eight.js",
  ]);
});

// Node's own module parser, in a child (it needs a flag): for each file,
// its static imports, or the syntax error that stops the page loading.
function parsed(files) {
  const code = `
    const vm = require("node:vm");
    const fs = require("node:fs");
    const out = {};
    for (const f of JSON.parse(process.argv[1])) {
      try {
        out[f] = new vm.SourceTextModule(fs.readFileSync(f, "utf8"), { identifier: f }).dependencySpecifiers;
      } catch (e) {
        out[f] = { error: String(e) };
      }
    }
    console.log(JSON.stringify(out));`;
  const r = spawnSync(process.execPath, ["--experimental-vm-modules", "--no-warnings", "-e", code, JSON.stringify(files)], { encoding: "utf8" });
  assert.equal(r.status, 0, r.stderr);
  return JSON.parse(r.stdout);
}

test("every module parses, and the reader finds each static import the parser finds", () => {
  const files = modules();
  const result = parsed(files);
  for (const file of files) {
    const name = path.relative(jsDir, file);
    const deps = result[file];
    assert.ok(Array.isArray(deps), `${name}: ${deps?.error}`);
    const found = new Set(specifiers(readFileSync(file, "utf8")));
    for (const d of deps) assert.ok(found.has(d), `${name}: the reader missed "${d}"`);
  }
});

test("every folder of src/js has a layer, and main.js alone is at the top", () => {
  const folders = readdirSync(jsDir, { withFileTypes: true })
    .filter((d) => d.isDirectory())
    .map((d) => d.name);
  for (const f of folders) assert.ok(RANKS.includes(f), `folder ${f} has no place in the layers`);
  const top = readdirSync(jsDir).filter((f) => f.endsWith(".js"));
  assert.deepEqual(top, ["main.js"]);
});

test("imports resolve to files and never go to a higher layer", () => {
  const edges = graph();
  let count = 0;
  for (const [file, list] of edges) {
    const from = layerOf(file);
    for (const { specifier, target } of list) {
      count++;
      const name = path.relative(jsDir, file);
      assert.ok(existsSync(target), `${name}: "${specifier}" does not exist`);
      const to = layerOf(target);
      assert.ok(RANKS.indexOf(to) <= RANKS.indexOf(from), `${name} imports ${path.relative(jsDir, target)}: ${from} is below ${to}`);
    }
  }
  assert.ok(count > 50, "the reader found the imports");
});

test("no module imports itself through others", () => {
  const edges = graph();
  const state = new Map(); // file -> "done" once its imports are walked
  const visit = (file, trail) => {
    if (state.get(file) === "done") return;
    const at = trail.indexOf(file);
    assert.ok(at < 0, `import cycle: ${[...trail.slice(at), file].map((f) => path.relative(jsDir, f)).join(" -> ")}`);
    for (const { target } of edges.get(file) ?? []) visit(target, [...trail, file]);
    state.set(file, "done");
  };
  for (const file of edges.keys()) visit(file, []);
});
