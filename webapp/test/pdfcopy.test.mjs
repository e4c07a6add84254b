// The byte-copying writer on the ways a PDF can be laid out: qpdf's
// rewritings of a fixture, hand-made hybrid and updated files, inherited
// page attributes. The engine (when installed) reads the results back.
import { test } from "node:test";
import assert from "node:assert/strict";
import { deflateSync, createDeflate } from "node:zlib";
import { once } from "node:events";
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";
import { copyPages, CopyUnsupported, unpredict, numberAt, copiedPageNum, useUnzlib } from "../src/js/engine/pdfcopy.js";
import { WrittenPdf } from "../src/js/engine/pdfpatch.js";
import { latin1 } from "../src/js/engine/pdfbytes.js";
import { makeFixturePdf } from "../src/js/engine/fixture.js";
import { makeCore, concat, hasQpdf, scratch } from "./pdfsetup.mjs";
import { findModules } from "./pdfium.mjs";
import { buildPdf, appendUpdate, inheritedObjects } from "./pdfbuild.mjs";

const core = await makeCore();
const qpdf = hasQpdf();
const noEngine = core ? false : "@embedpdf/pdfium is not installed";
const noQpdf = qpdf ? false : "qpdf is not installed";
// fflate, the inflater the engine's worker installs, from the build's packages.
const modules = findModules();
const fflate = modules ? createRequire(path.resolve(modules, "resolve.js"))("fflate") : null;
const noFflate = fflate ? false : "fflate is not installed";

const { viaQpdf, check } = scratch("quibra-copy-");
let serial = 0;

async function copy(sources, pages, options = {}) {
  return concat(await copyPages({ bytesOf: (id) => sources[id], pages, ...options }));
}

function opened(bytes, fn) {
  const id = `c${++serial}`;
  const d = core.open(id, bytes);
  try {
    return fn(id, d.pages);
  } finally {
    core.close(id);
  }
}
// Per page: its shown size and a small rendering.
const looks = (bytes) =>
  opened(bytes, (id, n) =>
    Array.from({ length: n }, (_, i) => ({ size: core.pageSize(id, i).map(Math.round), pixels: Buffer.from(core.render(id, i, 48).data).toString("base64") })),
  );
const linkPages = (bytes) => opened(bytes, (id, n) => Array.from({ length: n }, (_, i) => [...core.linkTargets(id, i).values()].map((t) => t.page)));

test("the same pages come out of every layout qpdf writes, reordered, with one kept twice", { skip: noEngine || noQpdf }, async () => {
  const fixture = makeFixturePdf(4, "A", { links: true });
  const layouts = {
    plain: fixture,
    "object streams": viaQpdf(fixture, "--object-streams=generate"),
    qdf: viaQpdf(fixture, "--qdf"),
    linearized: viaQpdf(fixture, "--linearize"),
    "linearized with object streams": viaQpdf(fixture, "--linearize", "--object-streams=generate"),
  };
  const want = looks(fixture);
  const order = [3, 1, 0, 1];
  for (const [name, bytes] of Object.entries(layouts)) {
    const out = await copy({ a: bytes }, order.map((index) => ({ src: "a", index })), { pageCounts: new Map([["a", 4]]) });
    assert.match(check(out), /No syntax or stream encoding errors/, name);
    assert.deepEqual(looks(out), order.map((i) => want[i]), name);
    // Explicit links go to the first place of their page; page 3 (index 2)
    // was left out, so page 2's link to it goes nowhere.
    assert.deepEqual(linkPages(out).map((targets) => targets.filter((t) => t >= 0)), [[2], [], [1], []], name);
  }
});

test("hybrid files, cross-reference streams and incremental updates are read newest first", { skip: noEngine }, async () => {
  const objects = inheritedObjects();
  const stream = buildPdf(objects, { xref: "stream", packed: [2, 3, 5, 6] });
  const variants = {
    table: buildPdf(objects),
    stream,
    hybrid: buildPdf(objects, { xref: "hybrid", packed: [3, 5, 6] }),
    // A classic section over a stream one: page 1 gets a new box and page
    // 3's content.
    update: appendUpdate(stream, { 4: "<< /Type /Page /Parent 3 0 R /Contents 11 0 R /MediaBox [0 0 150 150] >>" }),
  };
  const base = looks(variants.table);
  for (const [name, bytes] of Object.entries(variants)) {
    const out = await copy({ s: bytes }, [0, 1, 2].map((index) => ({ src: "s", index })));
    // The engine does not read this hybrid file's /XRefStm (qpdf and
    // poppler do): its pages are checked against the same file without.
    assert.deepEqual(looks(out), name === "hybrid" ? base : looks(bytes), name);
    if (qpdf) assert.match(check(out), /No syntax or stream encoding errors/, name);
  }
  assert.notDeepEqual(looks(variants.update)[0], base[0]);
});

test("inherited attributes and rotations land on each copied page", { skip: noEngine }, async () => {
  const bytes = buildPdf(inheritedObjects(), { xref: "stream", packed: [3, 6] });
  const src = looks(bytes);
  // Inherited media and crop boxes and the indirect /Rotate 90 of the root.
  assert.deepEqual(src.map((p) => p.size), [[480, 180], [180, 240], [400, 300]]);
  const turns = [90, -90, 180, 0, 270];
  const pages = turns.map((rotation, k) => ({ src: "s", index: k % 3, rotation }));
  // Written plainly, so that the text below shows every object.
  const out = await copy({ s: bytes }, pages, { objectStreams: false });
  const got = looks(out);
  const turned = ([w, h], deg) => (((deg / 90) % 2) ? [h, w] : [w, h]);
  assert.deepEqual(got.map((p) => p.size), pages.map((p) => turned(src[p.index].size, p.rotation)));
  assert.deepEqual(got[3].pixels, src[0].pixels);
  // No page writes the tree's node or keeps the inherited keys to itself.
  const text = new TextDecoder("latin1").decode(out);
  assert.equal(text.match(/\/Type \/Pages/g).length, 1);
  assert.equal(text.match(/\/BaseFont \/Helvetica/g).length, 1, "the shared font is copied once");
});

test("references: pages left out become null, a page kept twice shares its resources, blank pages, the title", async () => {
  const fixture = makeFixturePdf(3, "A", { links: true });
  const out = await copy({ a: fixture }, [
    { src: "a", index: 2 },
    { src: null, index: -1, blank: [200, 100], rotation: 90 },
    { src: "a", index: 2, rotation: 90 },
  ], { title: "Relazione è", objectStreams: false });
  const text = new TextDecoder("latin1").decode(out);
  // Page 3 links to page 1 (explicit), which is left out.
  assert.match(text, /\/Dest \[null \/XYZ null null null\]/);
  assert.equal(text.match(/\/Type \/Page\b/g).length, 3);
  assert.equal(text.match(/\/BaseFont/g).length, 1);
  assert.equal(text.match(/^stream$/gm).length, 1, "one content stream for the page kept twice");
  assert.match(text, /\/MediaBox \[0 0 200 100\] \/Resources << >> \/Rotate 90/);
  assert.match(text, /\/Title <FEFF00520065006C0061007A0069006F006E0065002000E8>/);
  assert.match(text, /trailer\n<< \/Size \d+ \/Root 1 0 R \/Info \d+ 0 R \/ID \[<[0-9a-f]{32}> <[0-9a-f]{32}>\] >>\nstartxref\n\d+\n%%EOF\n$/);
  if (qpdf) assert.match(check(out), /No syntax or stream encoding errors/);
  // The structure step takes the pages' numbers from copiedPageNum instead of
  // reading the page tree back: they must be the ones written.
  assert.deepEqual(new WrittenPdf([out]).pageNums(), [0, 1, 2].map(copiedPageNum));
});

test("objects that are not streams go in object streams, listed by a cross-reference stream; the structure step reads pages, links and the catalog from what the copy kept", { skip: noEngine }, async () => {
  const fixture = makeFixturePdf(3, "A", { links: true, outline: true });
  const pages = [2, 0, 1].map((index) => ({ src: "a", index }));
  const layout = {};
  const packed = await copy({ a: fixture }, pages, { layout });
  const plain = await copy({ a: fixture }, pages, { objectStreams: false });
  const text = new TextDecoder("latin1").decode(packed);
  assert.match(text, /\/Type \/ObjStm/);
  assert.match(text, /\/Type \/XRef/);
  assert.doesNotMatch(text, /^xref$/m);
  if (qpdf) assert.match(check(packed), /No syntax or stream encoding errors/);
  assert.deepEqual(looks(packed), looks(plain));
  assert.deepEqual(linkPages(packed), linkPages(plain));
  const pdf = new WrittenPdf([], { layout, pageNums: [0, 1, 2].map(copiedPageNum) });
  assert.equal(pdf.object(copiedPageNum(0)).map.get("Type").v, "Page");
  assert.equal(pdf.object(pdf.rootNum).map.get("Type").v, "Catalog");
  assert.ok(pdf.internalLinks(copiedPageNum(0)).length > 0, "the links are read back");
});

test("what it cannot copy is refused as CopyUnsupported", { skip: noQpdf }, async () => {
  const fixture = makeFixturePdf(2, "A");
  const generated = viaQpdf(fixture, "--object-streams=generate");
  const latin = (b) => new TextDecoder("latin1").decode(b);
  const bytes = (s) => Uint8Array.from(s, (c) => c.charCodeAt(0));
  const at = latin(fixture).lastIndexOf("startxref");
  const cases = {
    encrypted: [viaQpdf(fixture, "--encrypt", "", "owner", "256", "--"), /encrypted/],
    "offsets all wrong": [bytes(latin(fixture).replace(/^(\d{10}) 00000 n/gm, "0000000001 00000 n")), /not at its offset/],
    "cut short": [fixture.slice(0, 300), /startxref/],
    "page count": [fixture, /engine reads 3/, 3],
    "unknown filter on an object stream": [bytes(latin(generated).replace(/(\/Type \/ObjStm \/Length \d+ )\/Filter \/FlateDecode/, "$1/Filter /LZWDecode  ")), /filter LZWDecode/],
    "sections loop": [bytes(`${latin(fixture).slice(0, at).replace("trailer\n<<", `trailer\n<< /Prev ${latin(fixture).indexOf("xref\n")}`)}startxref\n${latin(fixture).indexOf("xref\n")}\n%%EOF\n`), /loop/],
    "not at the start": [bytes(`junk\n${latin(fixture)}`), /header/],
  };
  for (const [name, [input, why, count]] of Object.entries(cases)) {
    await assert.rejects(
      copy({ a: input }, [{ src: "a", index: 0 }], { pageCounts: new Map([["a", count ?? 2]]) }),
      (e) => e instanceof CopyUnsupported && why.test(e.message),
      name,
    );
  }
});

test("with the worker's inflater no DecompressionStream is made (WebKit's keeps each one's zlib state), the same document is written, and bombs and damage are refused alike", { skip: noFflate || noQpdf }, async () => {
  const latin = (b) => new TextDecoder("latin1").decode(b);
  // Object streams and a cross-reference stream, both compressed.
  const generated = viaQpdf(makeFixturePdf(3, "A", { links: true, outline: true }), "--object-streams=generate");
  assert.match(latin(generated), /\/Type \/ObjStm[^>]*\/Filter \/FlateDecode/);
  const pages = [2, 0, 1].map((index) => ({ src: "a", index }));
  const counts = { pageCounts: new Map([["a", 3]]) };
  // The object stream's data cut short, and a bomb in its place.
  const objstm = /(\/Type \/ObjStm \/Length )(\d+)( [^>]*>>\r?\nstream\r?\n)/;
  const [, , length] = objstm.exec(latin(generated));
  const cutAt = objstm.exec(latin(generated)).index + objstm.exec(latin(generated))[0].length + Number(length) / 2;
  const damaged = Uint8Array.from(generated);
  damaged.fill(0x20, cutAt, cutAt + Number(length) / 2);
  const bomb = hostile({ dict: "/Type /ObjStm /N 1 /First 4 /Filter /FlateDecode", data: deflateSync(Buffer.alloc(30_000_000)), mode: "packed" });
  // Each written file has an identifier of its own.
  const outcomes = async () => ({
    copied: latin(await copy({ a: generated }, pages, counts)).replace(/\/ID \[<\w+> <\w+>\]/, "/ID"),
    damaged: await copy({ a: damaged }, pages, counts).catch((e) => (e instanceof CopyUnsupported ? e.message : e)),
    bomb: await copy({ a: bomb }, [{ src: "a", index: 0 }], { pageCounts: new Map([["a", 1]]) }).catch((e) => (e instanceof CopyUnsupported ? e.message : e)),
  });
  const platform = await outcomes();
  assert.match(platform.damaged, /damaged compressed stream/);
  assert.match(platform.bomb, /decodes to more/);

  const Platform = globalThis.DecompressionStream;
  let made = 0;
  globalThis.DecompressionStream = class extends Platform {
    constructor(...args) {
      super(...args);
      made++;
    }
  };
  useUnzlib(fflate.Unzlib);
  try {
    assert.deepEqual(await outcomes(), platform);
    assert.equal(made, 0);
  } finally {
    useUnzlib(null);
    globalThis.DecompressionStream = Platform;
  }
  // The stand-in counts: without the inflater the streams go through it.
  globalThis.DecompressionStream = class extends Platform {
    constructor(...args) {
      super(...args);
      made++;
    }
  };
  try {
    await copy({ a: generated }, pages, counts);
    assert.ok(made > 0);
  } finally {
    globalThis.DecompressionStream = Platform;
  }
});

test("the engine's worker installs fflate's inflater for the copy", () => {
  const worker = readFileSync(new URL("../src/js/engine/engine-worker.js", import.meta.url), "utf8");
  assert.match(worker, /import\("\.\.\/\.\.\/vendor\/fflate\/fflate\.js"\)/);
  assert.match(worker, /^\s*useUnzlib\(Unzlib\);$/m);
});

test("stale views are asked for again, and a step that throws stops the copy", async () => {
  const source = makeFixturePdf(3, "A", { outline: true, links: true });
  const views = [];
  // Each step "grows the memory": the views handed out so far go empty.
  const bytesOf = () => {
    const v = new Uint8Array(source);
    views.push(v);
    return v;
  };
  const detachAll = () => {
    for (const v of views.splice(0)) if (v.byteLength) structuredClone(v.buffer, { transfer: [v.buffer] });
  };
  const pages = [2, 0, 1].map((index) => ({ src: "a", index }));
  const want = await copy({ a: source }, pages);
  let steps = 0;
  const out = concat(await copyPages({ bytesOf, pages, stepMs: 0, onStep: () => (steps++, detachAll()) }));
  assert.ok(steps >= 3);
  // Equal but for the random /ID.
  const strip = (b) => new TextDecoder("latin1").decode(b).replace(/\/ID \[[^\]]*\]/, "");
  assert.equal(strip(out), strip(want));
  await assert.rejects(
    copyPages({ bytesOf, pages, stepMs: 0, onStep: () => { throw Object.assign(new Error("stop"), { code: "cancelled" }); } }),
    (e) => e.code === "cancelled",
  );
});

test("handing its pieces on, the copy takes a step after each, even within a page", async () => {
  // One page drawing eight images of 40 KB, written in pieces of 16 KB.
  const objects = {
    1: "<< /Type /Catalog /Pages 2 0 R >>",
    2: "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    3: `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Resources << /XObject << ${[0, 1, 2, 3, 4, 5, 6, 7]
      .map((k) => `/I${k} ${5 + k} 0 R`)
      .join(" ")} >> >> >>`,
    4: { dict: "", data: "q 10 0 0 10 0 0 cm /I0 Do Q" },
  };
  for (let k = 0; k < 8; k++) {
    objects[5 + k] = { dict: "/Type /XObject /Subtype /Image /Width 100 /Height 100 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Decode [0 1 0 1 0 1]", data: "\x80".repeat(40000) + "x".repeat(k) };
  }
  const bytes = buildPdf(objects);
  const handed = [];
  let between = 0;
  const steps = [];
  const rest = await copyPages({
    bytesOf: () => bytes,
    pages: [{ src: "s", index: 0 }],
    pieceSize: 16384,
    stepMs: 1e9, // never for the time alone
    sink: (piece) => {
      handed.push(piece);
      between++;
    },
    onStep: () => {
      steps.push(between);
      between = 0;
    },
  });
  assert.deepEqual(rest, []);
  assert.ok(handed.length >= 20, `${handed.length} pieces`);
  // An image spans three or four pieces; no step comes later than that.
  assert.ok(Math.max(...steps) <= 4, `pieces between steps: ${steps}`);
});

test("object streams decoded again once the cache lets them go", async () => {
  const objects = inheritedObjects();
  // One object a stream: walking the tree and copying the pages needs
  // them over and over.
  const bytes = buildPdf(objects, { xref: "stream", packed: [2, 3, 4, 5, 6, 7, 10], perStream: 1 });
  const pages = [2, 0, 1, 0].map((index) => ({ src: "s", index, rotation: 90 }));
  const strip = (b) => new TextDecoder("latin1").decode(b).replace(/\/ID \[[^\]]*\]/, "");
  const roomy = await copy({ s: bytes }, pages);
  const tight = await copy({ s: bytes }, pages, { streamCache: 1 });
  assert.equal(strip(tight), strip(roomy));
  assert.equal(strip(roomy), strip(await copy({ s: buildPdf(objects) }, pages)));
});

test("PNG predictors: each row filter undone", () => {
  // Two rows of three bytes, bpp 1: None, Sub, Up, Average, Paeth.
  const cases = [
    [0, [1, 2, 3], [1, 2, 3]],
    [1, [1, 1, 1], [1, 2, 3]],
    [2, [1, 2, 3], [11, 22, 33]],
    [3, [1, 2, 3], [6, 15, 25]],
    [4, [1, 2, 3], [11, 22, 33]],
  ];
  for (const [filter, row, want] of cases) {
    const data = Uint8Array.from([0, 10, 20, 30, filter, ...row]);
    assert.deepEqual([...unpredict(data, { Predictor: 12, Columns: 3 }).subarray(3)], want, `filter ${filter}`);
  }
  assert.throws(() => unpredict(new Uint8Array(4), { Predictor: 2 }), CopyUnsupported);
});

test("numbers are read as the engine reads them, and anything else is not a number", () => {
  const cases = [
    ["12", 12],
    [" 1321\n", 1321],
    ["-90", -90],
    ["+3", 3],
    ["007", 7],
    ["90.0", 90],
    ["1.", 1],
    [".5", 0.5],
    ["-0.25", -0.25],
    ["123456789012345678", 123456789012345678],
    ["5 0 R", NaN],
    ["/Name", NaN],
    ["-", NaN],
    ["", NaN],
    ["1e3", NaN],
    ["1.2.3", NaN],
  ];
  for (const [text, want] of cases) {
    // Inside other bytes: the value is b[s, e) only.
    const b = Uint8Array.from(`[${text}]`, (c) => c.charCodeAt(0));
    assert.equal(numberAt(b, 1, b.length - 1), want, JSON.stringify(text));
  }
});

test("bytes become Latin-1 text at every length, the short and the long way", () => {
  for (const n of [0, 1, 2, 63, 64, 65, 8192, 8193, 20000]) {
    const b = new Uint8Array(n + 2).map((_, i) => (i * 37 + 11) & 255);
    const text = latin1(b, 1, n + 1);
    assert.equal(text.length, n);
    for (let i = 0; i < n; i++) assert.equal(text.charCodeAt(i), b[i + 1], `length ${n}, at ${i}`);
  }
  // The same lengths again: a reused list of codes must not leak the last call's text.
  assert.equal(latin1(Uint8Array.from([65, 66]), 0, 2), "AB");
  assert.equal(latin1(Uint8Array.from([67, 68]), 0, 2), "CD");
});

// A small file with one page and a stream, object 4 (`dict`, data already
// encoded). mode "table": listed by a table (`extra` rows appended);
// "xref": object 4 is the cross-reference stream; "packed": object 4 is an
// object stream holding the page tree, listed by a plain cross-reference
// stream.
function hostile({ dict, data, mode = "table", extra = "" }) {
  const text = (s) => Uint8Array.from(s, (c) => c.charCodeAt(0) & 255);
  const bodies = {
    1: "<< /Type /Catalog /Pages 2 0 R >>",
    2: "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    3: "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>",
  };
  if (mode === "packed") delete bodies[2];
  let head = "%PDF-1.5\n";
  const offs = {};
  for (const [num, body] of Object.entries(bodies)) {
    offs[num] = head.length;
    head += `${num} 0 obj\n${body}\nendobj\n`;
  }
  offs[4] = head.length;
  const parts = [text(`${head}4 0 obj\n<< ${dict} /Length ${data.length} >>\nstream\n`), data, text("\nendstream\nendobj\n")];
  const end = parts.reduce((n, p) => n + p.length, 0);
  if (mode === "xref") parts.push(text(`startxref\n${offs[4]}\n%%EOF\n`));
  else if (mode === "packed") {
    offs[5] = end;
    const row = (type, a, b) => [type, (a >>> 24) & 255, (a >>> 16) & 255, (a >>> 8) & 255, a & 255, (b >>> 8) & 255, b & 255];
    const rows = [row(0, 0, 0), row(1, offs[1], 0), row(2, 4, 0), row(1, offs[3], 0), row(1, offs[4], 0), row(1, offs[5], 0)].flat();
    parts.push(text(`5 0 obj\n<< /Type /XRef /Size 6 /W [1 4 2] /Root 1 0 R /Length ${rows.length} >>\nstream\n`), Uint8Array.from(rows));
    parts.push(text(`\nendstream\nendobj\nstartxref\n${end}\n%%EOF\n`));
  } else {
    const rows = [1, 2, 3, 4].map((n) => `${String(offs[n]).padStart(10, "0")} 00000 n \n`).join("");
    parts.push(text(`xref\n0 5\n0000000000 65535 f \n${rows}${extra}trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n${end}\n%%EOF\n`));
  }
  return concat(parts);
}

test("what the file declares is bounded by its real size: hostile sizes are refused before anything large is made", async () => {
  // n zeros, compressed a megabyte at a time: the test holds only the result.
  const zeros = async (n) => {
    const z = createDeflate({ level: 9 });
    const out = [];
    z.on("data", (c) => out.push(c));
    const block = Buffer.alloc(Math.min(n, 1 << 20));
    for (let left = n; left > 0; left -= block.length) {
      if (!z.write(left >= block.length ? block : block.subarray(0, left))) await once(z, "drain");
    }
    z.end();
    await once(z, "end");
    return Buffer.concat(out);
  };
  const xrefDict = (size, w, index) => `/Type /XRef /Size ${size} /W [${w}] /Index [${index}] /Root 1 0 R /Filter /FlateDecode`;
  // 50 million entries of three bytes: 150 MB of zeros in 146 KB.
  const fifty = await zeros(150_000_000);
  const cases = {
    "a cross-reference stream of 50 million entries": [{ dict: xrefDict(50_000_000, "1 2 0", "0 50000000"), data: fifty, mode: "xref" }, /out of range/],
    "the same entries listed as many short ranges": [
      { dict: xrefDict(5, "1 2 0", Array(200_000).fill("0 5").join(" ")), data: fifty, mode: "xref" },
      /out of range/,
    ],
    "one entry numbered 49,999,999": [{ dict: xrefDict(50_000_000, "1 2 0", "49999999 1"), data: await zeros(3), mode: "xref" }, /out of range/],
    "a cross-reference stream that decodes past its entries": [{ dict: xrefDict(5, "1 2 0", "0 5"), data: fifty, mode: "xref" }, /decodes to more/],
    "a table section numbered 49,999,999": [{ dict: "", data: new Uint8Array(0), extra: "49999999 1\n0000000009 00000 n \n" }, /out of range/],
    "an object stream that decodes to 100 MB": [{ dict: "/Type /ObjStm /N 1 /First 4 /Filter /FlateDecode", data: await zeros(100_000_000), mode: "packed" }, /decodes to more/],
    "an object stream declaring 250 million objects": [{ dict: "/Type /ObjStm /N 250000000 /First 1000000000", data: new Uint8Array(16), mode: "packed" }, /bad object stream/],
    "an object stream whose header lies past its data": [{ dict: "/Type /ObjStm /N 2 /First 4000", data: new Uint8Array(16), mode: "packed" }, /bad object stream/],
  };
  for (const [name, [shape, why]] of Object.entries(cases)) {
    await assert.rejects(
      copy({ a: hostile(shape) }, [{ src: "a", index: 0 }], { pageCounts: new Map([["a", 1]]) }),
      (e) => e instanceof CopyUnsupported && why.test(e.message),
      name,
    );
  }
  assert.ok(fifty.length < 200_000, `${fifty.length} bytes`);
  // The same small files, sound, are copied.
  const pages = Buffer.from("2 0 << /Type /Pages /Kids [3 0 R] /Count 1 >>");
  const sound = [
    { dict: "/Type /ObjStm /N 1 /First 4", data: pages, mode: "packed" },
    { dict: "/Type /ObjStm /N 1 /First 4 /Filter /FlateDecode", data: deflateSync(pages), mode: "packed" },
    { dict: "/Type /XObject", data: new Uint8Array(10) },
  ];
  for (const shape of sound) assert.match(latin1(await copy({ a: hostile(shape) }, [{ src: "a", index: 0 }]), 0, 9), /^%PDF-1\.7/);
});
