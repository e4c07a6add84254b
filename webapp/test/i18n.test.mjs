import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, readdirSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { LANGS, TEXTS, pickLang, makeT } from "../src/js/base/i18n.js";

const srcDir = path.join(path.dirname(fileURLToPath(import.meta.url)), "..", "src");
const placeholders = (s) => [...s.matchAll(/\{(\w+)\}/g)].map((m) => m[1]).sort().join(",");

test("every text exists in the four languages with the same placeholders", () => {
  for (const [key, row] of Object.entries(TEXTS)) {
    assert.equal(row.length, LANGS.length, key);
    const variants = row.flatMap((v) => (typeof v === "object" ? [v.one, v.other] : [v]));
    for (const v of variants) assert.ok(typeof v === "string" && v.trim() !== "", `${key}: empty variant`);
    const want = placeholders(variants[0]);
    for (const v of variants) assert.equal(placeholders(v), want, `${key}: ${v}`);
  }
});

test("every text key used by the page and its scripts is defined", () => {
  const html = readFileSync(path.join(srcDir, "index.html"), "utf8");
  const used = new Set([...html.matchAll(/data-i18n(?:-label|-tip)?="(\w+)"/g)].map((m) => m[1]));
  const files = readdirSync(path.join(srcDir, "js"), { recursive: true }).filter((f) => f.endsWith(".js"));
  for (const file of files) {
    const js = readFileSync(path.join(srcDir, "js", file), "utf8");
    for (const m of js.matchAll(/\bt\("(\w+)"/g)) used.add(m[1]);
  }
  assert.ok(used.size > 40);
  for (const key of used) assert.ok(key in TEXTS, `missing text ${key}`);
});

test("language: stored choice, then browser languages, then English", () => {
  const cases = [
    ["de", ["fr-FR"], "de"],
    ["DE", ["fr-FR"], "fr"],
    ["es", ["es-ES", "fr-CH", "de"], "fr"],
    [undefined, ["zh-Hans", "ja"], "en"],
    [undefined, [], "en"],
    [42, ["it-IT"], "it"],
  ];
  for (const [stored, prefs, want] of cases) assert.equal(pickLang(stored, prefs), want, `${stored} ${prefs}`);
});

test("texts are picked by language, count and placeholders", () => {
  assert.equal(makeT("de")("pages", { n: 1 }), "1 Seite");
  assert.equal(makeT("de")("pages", { n: 3 }), "3 Seiten");
  assert.equal(makeT("fr")("saved", { path: "/tmp/a.pdf" }), "Enregistré dans /tmp/a.pdf");
  assert.equal(makeT("it")("selectedCount", { n: 2 }), "2 selezionate");
  assert.equal(makeT("xx")("open"), "Open PDF…", "unknown language gives English");
});
