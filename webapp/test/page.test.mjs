// The host sends a Content-Security-Policy without 'unsafe-eval' and without
// inline scripts (WebAssembly is allowed by 'wasm-unsafe-eval'); these
// checks keep the page within it.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, readdirSync, existsSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { findModules } from "./pdfium.mjs";

const srcDir = path.join(path.dirname(fileURLToPath(import.meta.url)), "..", "src");

test("the page has no inline script and no inline event handler", () => {
  const html = readFileSync(path.join(srcDir, "index.html"), "utf8");
  for (const m of html.matchAll(/<script\b([^>]*)>([\s\S]*?)<\/script>/g)) {
    assert.match(m[1], /\bsrc=/, "script without src");
    assert.equal(m[2].trim(), "", "script with inline content");
  }
  assert.doesNotMatch(html, /\son[a-z]+\s*=/i, "inline event handler");
  assert.doesNotMatch(html, /javascript:/i);
});

test("the scripts use neither eval nor the Function constructor", () => {
  const files = readdirSync(path.join(srcDir, "js"), { recursive: true }).filter((f) => f.endsWith(".js"));
  assert.ok(files.length > 0);
  for (const file of files) {
    const js = readFileSync(path.join(srcDir, "js", file), "utf8");
    assert.doesNotMatch(js, /\beval\s*\(|new\s+Function\s*\(|setTimeout\(\s*["'`]/, file);
  }
});

test("the engine's loader uses neither eval nor the Function constructor", (t) => {
  const dir = findModules();
  if (!dir) return t.skip("@embedpdf/pdfium is not installed");
  const js = readFileSync(path.join(dir, "@embedpdf", "pdfium", "dist", "index.browser.js"), "utf8");
  assert.doesNotMatch(js, /\beval\s*\(|new\s+Function\s*\(/);
});

test("the ZIP writer's module uses neither eval nor the Function constructor", (t) => {
  const dir = findModules();
  const file = dir && path.join(dir, "fflate", "esm", "browser.js");
  if (!file || !existsSync(file)) return t.skip("fflate is not installed");
  assert.doesNotMatch(readFileSync(file, "utf8"), /\beval\s*\(|new\s+Function\s*\(/);
});
