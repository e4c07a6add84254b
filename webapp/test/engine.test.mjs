// The engine (PdfCore over PDFium) on fixture PDFs: what opens, what a
// written document keeps. Password and damaged fixtures are made with qpdf.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, writeFileSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { makeCore, concat } from "./pdfium.mjs";
import { makeFixturePdf } from "../src/js/engine/fixture.js";
import { buildPdf } from "./pdfbuild.mjs";

const core = await makeCore();
const skip = core ? false : "@embedpdf/pdfium is not installed";
// These check the copy and the engine's import: a source saved unchanged
// is not written again (fidelity.test.mjs checks that way).
if (core) core.keepOriginal = false;
let qpdf = true;
try {
  execFileSync("qpdf", ["--version"], { stdio: "ignore" });
} catch {
  qpdf = false;
}

let serial = 0;
const open = (bytes, password) => {
  const id = `t${++serial}`;
  return { id, ...core.open(id, bytes, password) };
};
const all = (id, n) => Array.from({ length: n }, (_, index) => ({ src: id, index }));
// Where each page's links go, as 0-based page numbers, page by page.
function linkMap(bytes) {
  const d = open(bytes);
  const out = [];
  for (let i = 0; i < d.pages; i++) out.push([...core.linkTargets(d.id, i).values()].map((t) => t.page));
  core.close(d.id);
  return out;
}
function outlineOf(bytes) {
  const d = open(bytes);
  const strip = (nodes) => nodes.map((n) => [n.title, n.page, ...(n.children.length ? [strip(n.children)] : [])]);
  const o = strip(core.outline(d.id));
  core.close(d.id);
  return o;
}

// Writes `pages` the way asked: "copy" (the bytes copied, as the app does
// first), "handed" (the same, each piece handed on as it is written, as a
// save does) or "engine" (the engine's own import, the fallback), and
// checks that it went that way.
async function produce(how, pages, options = {}) {
  core.copyFirst = how !== "engine";
  try {
    let out;
    if (how === "handed") {
      const handed = [];
      const rest = await core.produce(pages, { ...options, onPiece: (p) => handed.push(p), onRestart: () => assert.fail("restarted") });
      assert.deepEqual(rest, []);
      out = concat(handed);
    } else out = concat(await core.produce(pages, options));
    assert.equal(core.lastWrite.how, how === "engine" ? "engine" : "copy", core.lastWrite.why);
    return out;
  } finally {
    core.copyFirst = true;
  }
}
const WAYS = ["copy", "handed", "engine"];

async function withQpdf(fn) {
  const dir = mkdtempSync(path.join(tmpdir(), "quibra-engine-"));
  try {
    return await fn((...args) => execFileSync("qpdf", args, { stdio: ["ignore", "pipe", "pipe"] }), dir);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

test("a plain document opens with its page count", { skip }, async () => {
  const d = open(makeFixturePdf(4, "A"));
  assert.equal(d.pages, 4);
  const r = core.render(d.id, 0, 100);
  assert.equal(Math.max(r.width, r.height), 100);
  assert.equal(r.data.length, r.width * r.height * 4);
  core.close(d.id);
});

test("a File read in slices opens as its bytes do; one that changes while read is refused", { skip }, async () => {
  const bytes = makeFixturePdf(3, "C", { links: true });
  const id = `t${++serial}`;
  // Slices that do not divide the file, so the last one is short.
  assert.equal((await core.openBlob(id, new File([bytes], "c.pdf"), "", 97)).pages, 3);
  const d = open(bytes);
  for (const i of [0, 2]) assert.deepEqual(core.render(id, i, 120).data, core.render(d.id, i, 120).data, `page ${i + 1}`);
  core.close(id);
  core.close(d.id);
  // A file cut short while it is read: the slice comes back shorter.
  const shrinking = { size: bytes.length, slice: (a, b) => new Blob([bytes.subarray(a, Math.min(b, 500))]) };
  await assert.rejects(core.openBlob(`t${++serial}`, shrinking, "", 300), (e) => e.code === "read");
});

// Page trees whose counts claim more pages than a file of a few hundred
// bytes can hold: three pages reached, two of them one level down or all
// packed in an object stream; and the same tree telling the truth.
test("a page count the file cannot hold is the count of pages the tree reaches", { skip }, async () => {
  const page = (parent, w) => `<< /Type /Page /Parent ${parent} 0 R /MediaBox [0 0 ${w} 400] >>`;
  const nested = (count, inner) => ({
    1: "<< /Type /Catalog /Pages 2 0 R >>",
    2: `<< /Type /Pages /Kids [3 0 R 4 0 R] /Count ${count} >>`,
    3: page(2, 300),
    4: `<< /Type /Pages /Parent 2 0 R /Kids [5 0 R 6 0 R] /Count ${inner} >>`,
    5: page(4, 310),
    6: page(4, 320),
  });
  const flat = {
    1: "<< /Type /Catalog /Pages 2 0 R >>",
    2: "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 5000 >>",
    3: page(2, 300),
    4: page(2, 310),
    5: page(2, 320),
  };
  const cases = [
    ["a million claimed", buildPdf(nested(1000000, 999999))],
    ["the truth", buildPdf(nested(3, 2))],
    ["5,000 claimed, packed", buildPdf(flat, { xref: "stream", packed: [3, 4, 5] })],
  ];
  for (const [what, bytes] of cases) {
    const d = open(bytes);
    assert.equal(d.pages, 3, what);
    assert.deepEqual(core.pageSizes(d.id, 0, core.pageCount(d.id)).map((s) => s[0]), [300, 310, 320], what);
    // Saved by copying its bytes, which finds the same three pages.
    const saved = open(await produce("copy", all(d.id, 3).reverse()));
    assert.deepEqual(core.pageSizes(saved.id, 0, saved.pages).map((s) => s[0]), [320, 310, 300], what);
    core.close(saved.id);
    core.close(d.id);
  }
});

test("not a PDF, or a PDF without pages, is refused as damaged", { skip }, async () => {
  for (const bytes of [new TextEncoder().encode("%PDF-1.4\nnothing here\n%%EOF\n"), new Uint8Array(10)]) {
    assert.throws(() => open(bytes), (e) => e.code === "damaged");
  }
});

test("passwords: owner-only opens; user password asked, wrong refused, right one opens; saved without", { skip: skip || (!qpdf && "qpdf is not installed") }, async () => {
  await withQpdf(async (run, dir) => {
    const plain = path.join(dir, "plain.pdf");
    writeFileSync(plain, makeFixturePdf(3, "A", { outline: true }));
    const owner = path.join(dir, "owner.pdf");
    const user = path.join(dir, "user.pdf");
    run("--encrypt", "", "owner-secret", "256", "--print=none", "--modify=none", "--", plain, owner);
    run("--encrypt", "geheim", "owner-secret", "128", "--use-aes=y", "--", plain, user);

    const o = open(readFileSync(owner));
    assert.equal(o.pages, 3);
    const savedOwner = concat(await core.produce(all(o.id, 3)));
    // Copied from the document as the engine writes it without a password.
    assert.equal(core.lastWrite.how, "copy");

    const id = "locked";
    assert.throws(() => core.open(id, readFileSync(user)), (e) => e.code === "password");
    assert.throws(() => core.unlock(id, "wrong"), (e) => e.code === "password");
    assert.equal(core.unlock(id, "geheim").pages, 3);
    // Opened afresh (a new handle), it needs its password again.
    const handle = core.sources.get(id).doc;
    core.refresh(id);
    assert.notEqual(core.sources.get(id).doc, handle);
    assert.equal(core.pageCount(id), 3);
    const savedUser = concat(await core.produce(all(id, 3)));

    for (const [what, bytes] of [["owner", savedOwner], ["user", savedUser]]) {
      const out = path.join(dir, `${what}-saved.pdf`);
      writeFileSync(out, bytes);
      const show = run("--show-encryption", out).toString();
      assert.match(show, /File is not encrypted/, what);
      run("--check", out);
      assert.deepEqual(outlineOf(bytes), [["A chapter", 0, [["A page 1", 0], ["A page 2", 1], ["A page 3", 2]]]], what);
    }
    core.close(o.id);
    core.close(id);
  });
});

test("a damaged file that can be repaired opens; one that cannot is refused", { skip: skip || (!qpdf && "qpdf is not installed") }, async () => {
  const good = makeFixturePdf(3, "A");
  // Cross-reference offsets all wrong: readers rebuild the table.
  const text = new TextDecoder("latin1").decode(good).replace(/^(\d{10}) 00000 n/gm, "0000000001 00000 n");
  const shifted = Uint8Array.from(text, (c) => c.charCodeAt(0));
  const d = open(shifted);
  assert.equal(d.pages, 3);
  await withQpdf(async (run, dir) => {
    const out = path.join(dir, "repaired.pdf");
    writeFileSync(out, concat(await core.produce(all(d.id, 3))));
    // Copied from the document as the engine writes it, repaired.
    assert.equal(core.lastWrite.how, "copy");
    assert.deepEqual(core.lastWrite.rewritten, [d.id]);
    run("--check", out);
  });
  core.close(d.id);
  // Cut in the middle of the first page's content: nothing to rebuild from.
  assert.throws(() => open(good.slice(0, 200)), (e) => e.code === "damaged");
});

for (const how of WAYS) {
  test(`${how}: one document saved with pages deleted and moved keeps its bookmarks on the right pages`, { skip }, async () => {
    const d = open(makeFixturePdf(4, "A", { outline: true }));
    // Page 2 deleted, page 4 first.
    const out = await produce(how, [3, 0, 2].map((index) => ({ src: d.id, index })));
    assert.deepEqual(outlineOf(out), [["A chapter", 1, [["A page 1", 1], ["A page 3", 2], ["A page 4", 0]]]]);
    core.close(d.id);
  });

  test(`${how}: a merge puts each source's bookmarks under an entry named after it`, { skip }, async () => {
    const a = open(makeFixturePdf(2, "A", { outline: true }));
    const b = open(makeFixturePdf(2, "B"));
    const c = open(makeFixturePdf(2, "C", { outline: true }));
    const pages = [...all(a.id, 2), ...all(b.id, 2), { src: c.id, index: 1 }];
    const names = new Map([[a.id, "Report A.pdf"], [b.id, "b.pdf"], [c.id, "Cé.pdf"]]);
    const out = await produce(how, pages, { names });
    assert.deepEqual(outlineOf(out), [
      ["Report A", 0, [["A chapter", 0, [["A page 1", 0], ["A page 2", 1]]]]],
      ["b", 2],
      ["Cé", 4, [["C page 2", 4]]],
    ]);
    for (const d of [a, b, c]) core.close(d.id);
  });

  test(`${how}: links keep their targets: explicit and named, forward and back, across a merge`, { skip }, async () => {
    // Page i links to i + 1 (explicit, the last to the first) and to i - 1
    // (named "page.N"); both sources use the same names.
    const a = open(makeFixturePdf(3, "A", { links: true }));
    const b = open(makeFixturePdf(2, "B", { links: true }));
    const out = await produce(how, [...all(a.id, 3), ...all(b.id, 2)]);
    assert.deepEqual(linkMap(out), [[1, 2], [2, 0], [0, 1], [4, 4], [3, 3]]);
    // Reordered, with page A-2 left out: links to it go nowhere.
    const some = await produce(how, [2, 0].map((index) => ({ src: a.id, index })));
    assert.deepEqual(linkMap(some), [[1], [0]]);
    // A page kept twice: links to it land on its first place.
    const twice = await produce(how, [2, 0, 1, 0].map((index) => ({ src: a.id, index })));
    assert.deepEqual(linkMap(twice), [[1, 2], [2, 0], [0, 1], [2, 0]]);
    core.close(a.id);
    core.close(b.id);
  });

  test(`${how}: named links keep their targets when the names are not ASCII`, { skip }, async () => {
    // "café.N" with é as the byte 0xE9, as PDFDocEncoding writes it; both
    // sources use the same names, so the second's links are looked up.
    const a = open(makeFixturePdf(2, "A", { links: true, linkPrefix: "caf\xe9." }));
    const b = open(makeFixturePdf(2, "B", { links: true, linkPrefix: "caf\xe9." }));
    assert.deepEqual(core.namedDest(a.id, "caf\xe9.2")?.page, 1);
    // Cut at a NUL byte, this name would be "café.2".
    assert.equal(core.namedDest(a.id, "caf\xe9.2\0x"), null);
    const out = await produce(how, [...all(a.id, 2), ...all(b.id, 2)]);
    assert.deepEqual(linkMap(out), [[1, 1], [0, 0], [3, 3], [2, 2]]);
    core.close(a.id);
    core.close(b.id);
  });

  test(`${how}: rotation is added to the page's own and the pages keep their sizes`, { skip }, async () => {
    const a = open(makeFixturePdf(2, "A"));
    const out = await produce(how, [{ src: a.id, index: 1, rotation: 90 }, { src: a.id, index: 0, rotation: 0 }, { src: a.id, index: 1, rotation: -90 }]);
    const d = open(out);
    assert.equal(d.pages, 3);
    assert.deepEqual([0, 1, 2].map((i) => core.pageSize(d.id, i).map(Math.round)), [[400, 310], [300, 400], [400, 310]]);
    core.close(d.id);
    core.close(a.id);
  });

  test(`${how}: blank pages and duplicates: sizes, and a merge's bookmarks skip the blank page`, { skip }, async () => {
    const a = open(makeFixturePdf(2, "A", { outline: true }));
    const b = open(makeFixturePdf(1, "B"));
    const pages = [
      { src: null, index: -1, blank: [200, 100] },
      { src: a.id, index: 1 },
      { src: a.id, index: 1, rotation: 90 },
      { src: b.id, index: 0 },
    ];
    const out = await produce(how, pages, { names: new Map([[a.id, "a.pdf"], [b.id, "b.pdf"]]) });
    const d = open(out);
    assert.deepEqual([0, 1, 2, 3].map((i) => core.pageSize(d.id, i).map(Math.round)), [[200, 100], [310, 400], [400, 310], [300, 410]]);
    core.close(d.id);
    // "A chapter" points at page 1, left out: its entry for page 2 moves up.
    assert.deepEqual(outlineOf(out), [["a", 1, [["A page 2", 1]]], ["b", 3]]);
    core.close(a.id);
    core.close(b.id);
  });

  test(`${how}: a production stops when a step says so, and the engine goes on working`, { skip }, async () => {
    const a = open(makeFixturePdf(3, "A"));
    let steps = 0;
    core.copyFirst = how === "copy";
    try {
      await assert.rejects(
        core.produce(all(a.id, 3), {
          onStep: () => {
            if (++steps === 1) throw Object.assign(new Error("stop"), { code: "cancelled" });
          },
        }),
        (e) => e.code === "cancelled",
      );
    } finally {
      core.copyFirst = true;
    }
    const out = await produce(how, all(a.id, 3));
    assert.equal(open(out).pages, 3);
    core.close(a.id);
  });
}

test("when the structure cannot be added to the copy, the engine writes the job", { skip }, async () => {
  const a = open(makeFixturePdf(3, "A", { outline: true }));
  const add = core.addStructure;
  let calls = 0;
  core.addStructure = function (...args) {
    if (++calls === 1) throw new SyntaxError("unreadable annotation");
    return add.apply(this, args);
  };
  try {
    const out = concat(await core.produce(all(a.id, 3)));
    assert.deepEqual(core.lastWrite, { how: "engine", why: "structure: unreadable annotation" });
    assert.equal(calls, 2);
    assert.deepEqual(outlineOf(out), [["A chapter", 0, [["A page 1", 0], ["A page 2", 1], ["A page 3", 2]]]]);
  } finally {
    core.addStructure = add;
  }
  core.close(a.id);
});

test("a source's handle opened afresh: the same pages, drawings, bookmarks and links; the engine's memory stays", { skip }, async () => {
  const a = open(makeFixturePdf(3, "A", { outline: true, links: true }));
  const before = { sizes: core.pageSizes(a.id, 0, 3), outline: core.outline(a.id), links: core.linkTargets(a.id, 1), drawn: core.render(a.id, 2, 120) };
  const heap = core.M.HEAPU8.length;
  for (let k = 0; k < 50; k++) {
    core.refresh(a.id);
    core.render(a.id, k % 3, 120);
  }
  assert.equal(core.M.HEAPU8.length, heap);
  assert.deepEqual(
    { sizes: core.pageSizes(a.id, 0, 3), outline: core.outline(a.id), links: core.linkTargets(a.id, 1), drawn: core.render(a.id, 2, 120) },
    before,
  );
  const out = await produce("copy", all(a.id, 3));
  assert.deepEqual(linkMap(out), [[1, 2], [2, 0], [0, 1]]);
  core.close(a.id);
  assert.throws(() => core.refresh(a.id), (e) => e.code === "closed");
});

// The document's /ID is random; everything else must match.
const withoutId = (bytes) => Buffer.from(bytes).toString("latin1").replace(/\/ID \[<[0-9a-f]+> <[0-9a-f]+>\]/g, "/ID");

test("handed on as it is written, a document is the same as when kept whole, its update read from the copies kept", { skip }, async () => {
  const a = open(makeFixturePdf(3, "A", { links: true, outline: true }));
  const b = open(makeFixturePdf(2, "B", { links: true, outline: true }));
  const pages = [...all(a.id, 3), { src: b.id, index: 1 }, { src: b.id, index: 0, rotation: 90 }, { src: a.id, index: 0 }];
  const names = new Map([[a.id, "a.pdf"], [b.id, "b.pdf"]]);
  const whole = await produce("copy", pages, { names, title: "T" });
  const handed = await produce("handed", pages, { names, title: "T" });
  assert.ok(whole.length > 2000);
  assert.equal(withoutId(handed), withoutId(whole));
  for (const d of [a, b]) core.close(d.id);
});

test("when the copy gives way after handing pieces on, they are void and the engine's document follows", { skip }, async () => {
  const a = open(makeFixturePdf(3, "A", { outline: true, links: true }));
  const b = open(makeFixturePdf(2, "B", { links: true }));
  const pages = [...all(a.id, 3), ...all(b.id, 2)];
  const copy = core.copy;
  const add = core.addStructure;
  try {
    for (const fault of ["copy", "structure"]) {
      if (fault === "copy") {
        core.copy = async (...args) => {
          args[3](new Uint8Array(10)); // a first piece handed on
          throw new Error("object 7 is not at its offset");
        };
      } else {
        core.copy = copy;
        let calls = 0;
        core.addStructure = function (...args) {
          if (++calls === 1) throw new SyntaxError("unreadable annotation");
          return add.apply(this, args);
        };
      }
      let handed = [];
      let restarts = 0;
      const rest = await core.produce(pages, {
        names: new Map([[a.id, "a.pdf"], [b.id, "b.pdf"]]),
        onPiece: (p) => handed.push(p),
        onRestart: () => {
          restarts++;
          handed = [];
        },
      });
      assert.deepEqual(rest, [], fault);
      assert.equal(restarts, 1, fault);
      assert.equal(core.lastWrite.how, "engine", fault);
      const out = concat(handed);
      assert.deepEqual(linkMap(out), [[1, 2], [2, 0], [0, 1], [4, 4], [3, 3]], fault);
      assert.deepEqual(outlineOf(out).map((n) => n[0]), ["a", "b"], fault);
    }
  } finally {
    core.copy = copy;
    core.addStructure = add;
  }
  for (const d of [a, b]) core.close(d.id);
});

test("a file the memory cannot hold is refused as such, and the engine goes on", { skip }, async () => {
  const malloc = core.rawMalloc;
  core.rawMalloc = (n) => (n > 1000 ? 0 : malloc(n));
  try {
    assert.throws(() => open(makeFixturePdf(2, "A")), (e) => e.code === "memory");
  } finally {
    core.rawMalloc = malloc;
  }
  assert.equal(open(makeFixturePdf(2, "A")).pages, 2);
});
