// What a save keeps of a document: its form, page labels, attachments,
// layers, metadata and the other parts of its catalog, saved unchanged,
// after pages are deleted or moved, and in a merge. The written files are
// read back with qpdf's JSON and drawn with the engine.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { makeCore, concat, hasQpdf, scratch } from "./pdfsetup.mjs";
import { buildPdf, richObjects } from "./pdfbuild.mjs";
import { makeFixturePdf } from "../src/js/engine/fixture.js";

const core = await makeCore();
const skip = !core ? "@embedpdf/pdfium is not installed" : !hasQpdf() ? "qpdf is not installed" : false;
const { write: file, viaQpdf } = scratch("quibra-fidelity-");

const ROMAN = [[1000, "m"], [900, "cm"], [500, "d"], [400, "cd"], [100, "c"], [90, "xc"], [50, "l"], [40, "xl"], [10, "x"], [9, "ix"], [5, "v"], [4, "iv"], [1, "i"]];
function roman(n) {
  let out = "";
  for (const [v, s] of ROMAN) for (; n >= v; n -= v) out += s;
  return out;
}
const letters = (n) => String.fromCharCode(97 + ((n - 1) % 26)).repeat(Math.floor((n - 1) / 26) + 1);
const text = (v) => (typeof v === "string" && v.startsWith("u:") ? v.slice(2) : v);

// What qpdf reads in a file: each page's label, the form fields (name,
// value, page), the attachments' names, the catalog's keys, the layers and
// whether it is encrypted. qpdf --check must find nothing wrong.
function facts(bytes) {
  const f = file(bytes);
  const check = execFileSync("qpdf", ["--check", f], { stdio: ["ignore", "pipe", "pipe"] }).toString();
  assert.match(check, /No syntax or stream encoding errors/);
  const j = JSON.parse(execFileSync("qpdf", ["--json", f], { maxBuffer: 1 << 26 }).toString());
  const objects = j.qpdf[1];
  const get = (ref) => (typeof ref === "string" && objects[`obj:${ref}`] ? objects[`obj:${ref}`].value : ref);
  const catalog = get(objects.trailer.value["/Root"]);
  const labels = j.pages.map((_, i) => {
    if (!j.pagelabels.length) return String(i + 1);
    const r = [...j.pagelabels].reverse().find((x) => x.index <= i);
    const n = (r.label["/St"] ?? 1) + i - r.index;
    const style = { "/D": String(n), "/r": roman(n), "/R": roman(n).toUpperCase(), "/a": letters(n), "/A": letters(n).toUpperCase() };
    return (text(r.label["/P"]) ?? "") + (style[r.label["/S"]] ?? "");
  });
  const fields = j.acroform.fields.map((x) => `${x.fullname}=${text(x.value)}@${x.pageposfrom1}`);
  const oc = get(catalog["/OCProperties"]);
  // Named destinations (a flat tree, as both writers make it): name -> page.
  const pageAt = new Map(j.pages.map((p, i) => [p.object, i + 1]));
  const names = {};
  const tree = get(get(catalog["/Names"])?.["/Dests"]);
  const leaves = get(tree?.["/Names"]) ?? [];
  for (let i = 0; i + 1 < leaves.length; i += 2) names[text(leaves[i])] = pageAt.get(get(leaves[i + 1])[0]);
  // Bookmarks that leave the document: their actions.
  const away = [];
  const walk = (items) => {
    for (const o of items) {
      const a = get(get(o.object)["/A"]);
      const f = get(a?.["/F"]);
      if (a) away.push(`${o.title}: ${a["/S"]} ${text(f?.["/F"] ?? f ?? a["/URI"])}${a["/D"] ? ` ${JSON.stringify(text(a["/D"]))}` : ""}${a["/NewWindow"] ? " new window" : ""}`);
      walk(o.kids);
    }
  };
  walk(j.outlines);
  // The structure tree: the pages its paragraphs are on, and for each page
  // the element its parent tree gives its marked content.
  const root = get(catalog["/StructTreeRoot"]);
  const paragraphs = [];
  const elements = (v, depth = 0) => {
    for (const x of Array.isArray(v) ? v : [v]) {
      const e = get(x);
      if (!e || typeof e !== "object" || depth > 8) continue;
      if (e["/S"] === "/Para") paragraphs.push(pageAt.get(e["/Pg"]));
      else elements(e["/K"], depth + 1);
    }
  };
  if (root) elements(root["/K"]);
  const parentNums = get(get(root?.["/ParentTree"])?.["/Nums"]) ?? [];
  const parents = j.pages.map((p) => {
    const key = get(p.object)["/StructParents"];
    const at = parentNums.findIndex((x, i) => i % 2 === 0 && x === key);
    return at < 0 ? null : pageAt.get(get(get(parentNums[at + 1])[0])["/Pg"]);
  });
  const info = get(objects.trailer.value["/Info"]) ?? {};
  return {
    info: Object.fromEntries(Object.entries(info).map(([k, v]) => [k, text(v)])),
    paragraphs,
    parents,
    names,
    away,
    labels,
    fields,
    topFields: (get(get(catalog["/AcroForm"])?.["/Fields"]) ?? []).map((r) => text(get(r)["/T"])),
    attachments: Object.keys(j.attachments).sort(),
    catalog: Object.keys(catalog).sort(),
    layers: (get(oc?.["/OCGs"]) ?? []).map((r) => text(get(r)["/Name"])),
    layersOn: (get(get(oc?.["/D"])?.["/ON"]) ?? []).length,
    encrypted: j.encrypt.encrypted,
    pages: j.pages.length,
  };
}

let ids = 0;
function open(bytes, password) {
  const id = `f${++ids}`;
  core.open(id, bytes, password);
  return id;
}
const produce = async (pages, names = new Map()) => concat(await core.produce(pages, { names, title: "Saved" }));
// Each page's look, small.
function looks(bytes) {
  const id = open(bytes);
  try {
    const n = core.pageCount(id);
    return Array.from({ length: n }, (_, i) => Buffer.from(core.render(id, i, 60).data).toString("base64"));
  } finally {
    core.close(id);
  }
}

// Each page drawn by poppler (pdftoppm, grey, 20 dpi), as a second reader.
let poppler = true;
try {
  execFileSync("pdftoppm", ["-v"], { stdio: "ignore" });
} catch {
  poppler = false;
}
function drawn(bytes) {
  if (!poppler) return null;
  const f = file(bytes);
  execFileSync("pdftoppm", ["-r", "20", "-gray", f, f], { stdio: "ignore" });
  const n = JSON.parse(execFileSync("qpdf", ["--json", "--json-key=pages", f]).toString()).pages.length;
  const width = String(n).length;
  return Array.from({ length: n }, (_, i) => readFileSync(`${f}-${String(i + 1).padStart(width, "0")}.pgm`).toString("base64"));
}

const CATALOG = ["/AcroForm", "/Lang", "/Metadata", "/Names", "/OCProperties", "/OutputIntents", "/PageLabels", "/PageLayout", "/PageMode", "/ViewerPreferences"];

// Source documents: the hand-made one as written, and as qpdf rewrites it
// with object streams (a cross-reference stream).
const layouts = {
  plain: (tag) => buildPdf(richObjects(tag), { info: 104 }),
  "object streams": (tag) => viaQpdf(buildPdf(richObjects(tag), { info: 104 }), "--object-streams=generate"),
  // Every offset of the table wrong: the engine rebuilds it, and the copy
  // reads the document as the engine writes it.
  "damaged table": (tag) => {
    const text = new TextDecoder("latin1").decode(buildPdf(richObjects(tag), { info: 104 }));
    return Uint8Array.from(text.replace(/^(\d{10}) 00000 n/gm, "0000000001 00000 n"), (c) => c.charCodeAt(0));
  },
};

test("a document saved unchanged is its own bytes; an encrypted one is saved decrypted with all its pages", { skip }, async () => {
  for (const layout of ["plain", "object streams"]) {
    const make = layouts[layout];
    const src = make("A");
    const id = open(src);
    const out = await produce([0, 1, 2].map((index) => ({ src: id, index })));
    assert.equal(core.lastWrite.how, "original", layout);
    assert.deepEqual(out, src, layout);
    core.close(id);
  }
  const locked = viaQpdf(layouts.plain("A"), "--encrypt", "user", "owner", "256", "--");
  const id = open(locked, "user");
  const out = await produce([0, 1, 2].map((index) => ({ src: id, index })));
  core.close(id);
  assert.notEqual(core.lastWrite.how, "original");
  const got = facts(out);
  const had = facts(layouts.plain("A"));
  assert.equal(got.encrypted, false);
  for (const key of ["labels", "fields", "topFields", "attachments", "layers", "names", "away", "paragraphs", "parents"]) assert.deepEqual(got[key], had[key], key);
  assert.equal(got.info["/Author"], "Ada");
  for (const key of CATALOG) assert.ok(got.catalog.includes(key), `${key} kept`);
  assert.deepEqual(looks(out), looks(layouts.plain("A")));
});

// pages: [source tag, 0-based page], the document made of them. The
// expectations follow from the sources: each kept page keeps its label and
// its form fields (renamed "name+1" when an earlier source has the name),
// each source its attachments and layers.
const CASES = [
  { name: "page 2 deleted", pages: [["A", 0], ["A", 2]] },
  { name: "page 1 deleted (a field keeps the widget it has left)", pages: [["A", 1], ["A", 2]] },
  { name: "pages moved and one turned", pages: [["A", 2], ["A", 0], ["A", 1]], turn: 1 },
  { name: "one page extracted", pages: [["A", 1]] },
  { name: "two documents merged", pages: [["A", 0], ["A", 1], ["A", 2], ["B", 0], ["B", 1], ["B", 2]] },
  { name: "merged, then a page of each deleted", pages: [["A", 0], ["B", 1], ["B", 2], ["A", 2]] },
];

for (const [layout, make] of Object.entries(layouts)) {
  for (const c of CASES) {
    test(`${layout}: ${c.name}: the form, labels, attachments, layers and catalog entries are kept`, { skip }, async () => {
      const bytes = { A: make("A"), B: make("B") };
      const ids = { A: open(bytes.A), B: open(bytes.B) };
      const pages = c.pages.map(([tag, index], pos) => ({ src: ids[tag], index, rotation: pos === c.turn ? 90 : 0 }));
      const out = await produce(pages, new Map([[ids.A, "a.pdf"], [ids.B, "b.pdf"]]));
      assert.equal(core.lastWrite.how, "copy", core.lastWrite.why);
      const got = facts(out);
      // What the sources hold, read from their sound form.
      const sound = { A: layouts.plain("A"), B: layouts.plain("B") };
      const src = { A: facts(sound.A), B: facts(sound.B) };
      const tags = [...new Set(c.pages.map(([tag]) => tag))];
      // The top-level fields each source keeps: those with a widget on a
      // kept page, and those that never had a widget.
      const keptTops = (tag) =>
        src[tag].topFields.filter((t) => {
          const mine = src[tag].fields.filter((f) => f.startsWith(`${t}=`));
          return !mine.length || mine.some((f) => c.pages.some(([g, i]) => g === tag && f.endsWith(`@${i + 1}`)));
        });
      const renamed = (tag, name) => (tag !== tags[0] && keptTops(tags[0]).includes(name) ? `${name}+1` : name);
      const fields = [];
      c.pages.forEach(([tag, index], pos) => {
        for (const f of src[tag].fields) {
          const m = /^([^=]*)=(.*)@(\d+)$/.exec(f);
          if (Number(m[3]) === index + 1) fields.push(`${renamed(tag, m[1])}=${m[2]}@${pos + 1}`);
        }
      });
      assert.deepEqual(got.fields.sort(), fields.sort());
      assert.deepEqual(got.topFields.sort(), tags.flatMap((tag) => keptTops(tag).map((t) => renamed(tag, t))).sort());
      assert.deepEqual(got.labels, c.pages.map(([tag, index]) => src[tag].labels[index]));
      assert.deepEqual(got.attachments, tags.length === 1 ? ["note.txt"] : ["note.txt", "note.txt (2)"]);
      assert.deepEqual(got.layers, tags.map(() => "Layer"));
      assert.equal(got.layersOn, tags.length);
      for (const key of CATALOG) assert.ok(got.catalog.includes(key), `${key} kept`);
      // Every named destination of a kept page, used by a link or not; a
      // name both sources have keeps the first one's meaning.
      const names = {};
      for (const tag of tags) {
        for (const [name, page] of Object.entries(src[tag].names)) {
          const pos = c.pages.findIndex(([g, i]) => g === tag && i === page - 1);
          if (!(name in names) && pos >= 0) names[name] = pos + 1;
        }
      }
      assert.deepEqual(got.names, names);
      // A bookmark opening another file or a web address still does.
      assert.deepEqual(got.away, tags.flatMap(() => ['Elsewhere: /GoToR other.pdf [1,"/Fit"]', "Web: /URI https://example.org/", 'There: /GoToR other.pdf "first" new window']));
      // The structure tree keeps the elements of the kept pages, in page
      // order (in a merge, each source's under its own), and each page's
      // marked content still leads to its own.
      const order = tags.flatMap((tag) => c.pages.map(([g], pos) => (g === tag ? pos + 1 : 0)).filter(Boolean));
      assert.deepEqual(got.paragraphs, order);
      assert.deepEqual(got.parents, c.pages.map((_, pos) => pos + 1));
      assert.ok(got.catalog.includes("/StructTreeRoot") && got.catalog.includes("/MarkInfo"));
      // The first source's document information, titled as the app names it
      // (the engine's rebuilt table of a damaged file has none).
      const info = layout === "damaged table" ? {} : { "/Author": "Ada", "/Subject": "Parts" };
      assert.deepEqual(got.info, { ...info, "/Title": "Saved" });
      // Every page looks as it did, widgets and layer included.
      const before = { A: looks(sound.A), B: looks(sound.B) };
      const after = looks(out);
      const popplerBefore = { A: drawn(sound.A), B: drawn(sound.B) };
      const popplerAfter = drawn(out);
      c.pages.forEach(([tag, index], pos) => {
        if (pos === c.turn) return;
        assert.equal(after[pos], before[tag][index], `page ${pos + 1}`);
        if (popplerAfter) assert.equal(popplerAfter[pos], popplerBefore[tag][index], `page ${pos + 1}, drawn by poppler`);
      });
      core.close(ids.A);
      core.close(ids.B);
    });
  }
}

// An AES-256 file whose permissions check (/Perms) does not match its /P:
// as qpdf writes it, then spoiled, in place or with the check written as
// a literal string the same length (mended in an update).
function spoiled(bytes, how) {
  const text = new TextDecoder("latin1").decode(bytes);
  const m = /\/Perms <([0-9a-f]{32})>/.exec(text);
  assert.ok(m, "qpdf writes the check in hexadecimal");
  const other = how === "P" ? text.replace(/\/P (-?\d+) \/Perms/, (_, p) => `/P ${String(Number(p) - 4).padStart(p.length, " ")} /Perms`) : text;
  const out = how === "literal" ? other.replace(m[0], `/Perms (0123456789abcdef)${" ".repeat(16)}`) : how === "Perms" ? other.replace(m[1], `${(parseInt(m[1][0], 16) ^ 1).toString(16)}${m[1].slice(1)}`) : other;
  assert.notEqual(out, text);
  return Uint8Array.from(out, (c) => c.charCodeAt(0));
}

test("an AES-256 file with a wrong permissions check opens with its password, an empty one without asking", { skip }, async () => {
  const cases = [
    { user: "", how: "P", layout: [] },
    { user: "", how: "Perms", layout: ["--object-streams=generate"] },
    { user: "", how: "literal", layout: [] },
    { user: "", how: "literal", layout: ["--object-streams=generate"] },
    { user: "geheim", how: "P", layout: [] },
  ];
  const plain = layouts.plain("A");
  for (const c of cases) {
    const what = JSON.stringify(c);
    const bytes = spoiled(viaQpdf(plain, ...c.layout, "--encrypt", c.user, "owner", "256", "--"), c.how);
    const id = `perms${++ids}`;
    // The engine alone takes the file for one with another password.
    assert.throws(() => core.open(id, bytes, c.user), (e) => e.code === "password", what);
    if (c.user) await assert.rejects(core.openMended(id, "wrong"), (e) => e.code === "password", what);
    assert.equal((await core.openMended(id, c.user)).pages, 3, what);
    const out = await produce([0, 1, 2].map((index) => ({ src: id, index })));
    core.close(id);
    assert.equal(facts(out).encrypted, false, what);
    assert.deepEqual(looks(out), looks(plain), what);
  }
});

test("a merge with many links to mend and bookmarks writes its update in object streams, read as the sources were", { skip }, async () => {
  const bytes = makeFixturePdf(40, "A", { outline: true, links: true });
  const a = open(bytes);
  const b = open(bytes);
  const pages = [a, b].flatMap((src) => Array.from({ length: 40 }, (_, index) => ({ src, index })));
  const out = await produce(pages, new Map([[a, "a.pdf"], [b, "b.pdf"]]));
  core.close(a);
  core.close(b);
  // The update after the copy: its own cross-reference stream, with /Prev.
  const tail = new TextDecoder("latin1").decode(out.subarray(out.length - 400));
  assert.match(new TextDecoder("latin1").decode(out), /\/Type \/XRef \/Size \d+ \/Root 1 0 R \/Prev \d+/);
  assert.doesNotMatch(tail, /trailer/);
  facts(out); // qpdf --check finds nothing wrong
  const id = open(out);
  // Every link goes to a page of its own source: the second's named links
  // were made explicit, since their names now mean the first's pages.
  for (let i = 0; i < 80; i++) {
    const targets = [...core.linkTargets(id, i).values()].map((t) => t.page);
    assert.ok(targets.length > 0, `page ${i + 1} has links`);
    for (const t of targets) assert.equal(Math.floor(t / 40), Math.floor(i / 40), `page ${i + 1} links to ${t + 1}`);
  }
  const outline = core.outline(id);
  assert.deepEqual(outline.map((n) => [n.title, n.page]), [["a", 0], ["b", 40]]);
  core.close(id);
});
