// Fuzzes the PDF syntax readers in Node: mutated PDFs through the copy's
// reader (page count, copy of every page, named destinations, bookmarks
// to other files, encryption dictionary) and the written document's reader
// (trailer, page tree, links) on what the copy wrote, with a bound on time and on allocation.
//
//   node test/fuzz-pdf.mjs [--seconds N] [--seed S] [--out DIR] [PDF|DIR...]
//
// Seeds: the documents the tests build (every layout of pdfbuild.mjs, the
// fixture with bookmarks and links) plus the PDFs given, or those found
// under /usr/share/doc when none is given (at most 40, each at most 4 MB).
// The work runs in a worker that the main thread ends when one input takes
// longer than the hang bound (30 s, as for the native targets); a typed
// array larger than the allocation bound (256 times the input, at least
// 32 MiB), an error other than a refusal (a TypeError, a stack overflow)
// and a hang are findings: the input is written to DIR (default: a
// temporary folder) and the tool exits 1. Each case is a seed and a
// number, so a run is repeated with the same --seed. scripts/test.sh runs it for 15 s; longer, for instance:
//   node webapp/test/fuzz-pdf.mjs --seconds 600 ~/pdfs
import { Worker, isMainThread, parentPort, workerData } from "node:worker_threads";
import { readdirSync, readFileSync, statSync, writeFileSync, mkdtempSync, mkdirSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { concatBytes } from "../src/js/base/base64.js";

const HANG_MS = 30_000;
const allocationBound = (n) => Math.max(32 * 1024 * 1024, 256 * n);

// ---- Inputs ----

// A small seeded generator (mulberry32): a case is repeated from its numbers.
function rng(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const TOKENS = [
  "<<", ">>", "[", "]", "(", ")", "<", ">", "/", "%", "\\", " R ", " 0 R", "obj", "endobj", "stream\n", "\nendstream",
  "xref", "trailer", "startxref", "/Type", "/Pages", "/Kids", "/Count", "/Length", "/Size", "/W", "/Index", "/N", "/First",
  "/Prev", "/XRefStm", "/ObjStm", "/XRef", "/Filter /FlateDecode", "/DecodeParms << /Predictor 12 /Columns 5 >>",
  "0", "1", "-1", "99999999", "49999999", "4294967296", "1e9", "2147483647", "[[[[[[[[", "<<<<<<<<", "((((((((",
];

async function seeds(paths) {
  const { makeFixturePdf } = await import("../src/js/engine/fixture.js");
  const { buildPdf, appendUpdate, inheritedObjects, richObjects } = await import("./pdfbuild.mjs");
  const out = [
    ["fixture", makeFixturePdf(3, "A", { outline: true, links: true })],
    ["fixture-plain", makeFixturePdf(2, "B")],
  ];
  const rich = richObjects();
  const all = Object.keys(rich).map(Number).filter((n) => typeof rich[n] === "string");
  for (const xref of ["table", "stream", "hybrid"]) {
    out.push([`inherited-${xref}`, buildPdf(inheritedObjects(), { xref, packed: xref === "table" ? [] : [2, 3, 4, 5] })]);
    out.push([`rich-${xref}`, buildPdf(rich, { xref, packed: xref === "table" ? [] : all.slice(1), perStream: 7 })]);
  }
  out.push(["updated", appendUpdate(buildPdf(inheritedObjects()), { 2: "<< /Type /Pages /Kids [3 0 R] /Count 1 >>" })]);
  const files = [];
  const walk = (p, depth) => {
    if (files.length >= 40 || depth > 6) return;
    let st;
    try {
      st = statSync(p);
    } catch {
      return;
    }
    if (st.isDirectory()) {
      let names = [];
      try {
        names = readdirSync(p).sort();
      } catch {
        return;
      }
      for (const n of names) walk(path.join(p, n), depth + 1);
    } else if (/\.pdf$/i.test(p) && st.size <= 4 * 1024 * 1024) files.push(p);
  };
  for (const p of paths.length ? paths : ["/usr/share/doc"]) walk(p, 0);
  for (const f of files) out.push([path.basename(f), new Uint8Array(readFileSync(f))]);
  return out;
}

// Case `k` of run `seed`: a seed document and a few mutations of it.
function makeCase(list, seed, k) {
  const r = rng((seed * 1_000_003 + k) >>> 0);
  const pick = (n) => Math.floor(r() * n);
  const [name, base] = list[pick(list.length)];
  let b = base;
  const steps = 1 + pick(4);
  const done = [];
  for (let s = 0; s < steps; s++) {
    const at = pick(b.length + 1);
    const kind = pick(7);
    done.push(kind);
    if (kind === 0) {
      // Flip a few bits.
      b = b.slice();
      for (let n = 1 + pick(8); n > 0 && b.length; n--) b[pick(b.length)] ^= 1 << pick(8);
    } else if (kind === 1) {
      // A token in place of a few bytes.
      // Half the time written over the bytes there: offsets stay right, so
      // the reader gets past the table of objects.
      const t = Uint8Array.from(TOKENS[pick(TOKENS.length)], (c) => c.charCodeAt(0));
      if (pick(2)) {
        b = b.slice();
        b.set(t.subarray(0, Math.max(0, b.length - at)), Math.min(at, b.length));
      } else b = concatBytes([b.subarray(0, at), t, b.subarray(Math.min(b.length, at + pick(8)))]);
    } else if (kind === 2) {
      // A number made large: counts, sizes, lengths, offsets.
      const text = new TextDecoder("latin1").decode(b.subarray(at, at + 4096));
      const m = /\d+/.exec(text);
      if (m) {
        let text = String([99999999, 50000000, 2 ** 31, 2 ** 53, 0, 1, 65535][pick(7)]);
        // Half the time as many digits as before (offsets stay right).
        if (pick(2)) text = (pick(2) ? "9" : "0").repeat(m[0].length);
        const big = Uint8Array.from(text, (c) => c.charCodeAt(0));
        const s0 = at + m.index;
        b = concatBytes([b.subarray(0, s0), big, b.subarray(s0 + m[0].length)]);
      }
    } else if (kind === 3) {
      b = b.slice(0, at); // cut short
    } else if (kind === 4) {
      // A piece repeated or moved elsewhere.
      const from = pick(b.length + 1);
      const piece = b.subarray(from, Math.min(b.length, from + 1 + pick(512)));
      b = concatBytes([b.subarray(0, at), piece, b.subarray(at)]);
    } else if (kind === 5) {
      // Deep nesting.
      const open = "[<<(".charAt(pick(3)).repeat(50 + pick(5000));
      b = concatBytes([b.subarray(0, at), Uint8Array.from(open, (c) => c.charCodeAt(0)), b.subarray(at)]);
    } else {
      b = concatBytes([b.subarray(0, at), b.subarray(Math.min(b.length, at + 1 + pick(64)))]); // bytes left out
    }
  }
  return { name, steps: done, bytes: b };
}

// ---- The worker: runs cases until told to stop ----

async function work({ seed, paths }) {
  // Typed arrays above the bound are findings: the constructors the readers
  // call are replaced before they are loaded.
  let bound = Infinity;
  for (const name of ["Uint8Array", "Int32Array", "Float64Array", "Uint16Array", "Uint32Array"]) {
    const Base = globalThis[name];
    const Bounded = class extends Base {
      constructor(...args) {
        const n = typeof args[0] === "number" ? args[0] * Base.BYTES_PER_ELEMENT : 0;
        if (n > bound) throw new FuzzFinding(`allocation of ${n} bytes (${name})`);
        super(...args);
      }
    };
    Object.defineProperty(Bounded, "name", { value: name });
    globalThis[name] = Bounded;
  }
  const list = await seeds(paths);
  const copy = await import("../src/js/engine/pdfcopy.js");
  const { WrittenPdf } = await import("../src/js/engine/pdfpatch.js");
  const { PdfSyntaxError } = await import("../src/js/engine/pdfsyntax.js");
  const refused = (e) => e instanceof copy.CopyUnsupported || e instanceof PdfSyntaxError;
  parentPort.postMessage({ seeds: list.map(([n, b]) => `${n} (${b.length} bytes)`) });
  const each = async (what, fn) => {
    try {
      return await fn();
    } catch (e) {
      if (refused(e)) return null;
      throw Object.assign(e instanceof Error ? e : new Error(String(e)), { during: what });
    }
  };
  for (let k = 0; ; k++) {
    const c = makeCase(list, seed, k);
    bound = allocationBound(c.bytes.length);
    parentPort.postMessage({ start: k });
    const b = c.bytes;
    const bytesOf = () => b;
    let copied = false;
    try {
      const n = await each("page count", () => copy.plainPageCount(bytesOf));
      await each("named destinations", () => copy.namedDests(bytesOf));
      await each("remote bookmarks", () => copy.remoteBookmarks(bytesOf));
      await each("encryption", () => copy.encryptionOf(bytesOf));
      let written = null;
      if (n > 0) {
        const pages = [];
        for (let i = 0; i < Math.min(n, 30); i++) pages.push({ src: "a", index: i });
        pages.push({ src: "a", index: 0 });
        const pieces = await each("copy", () => copy.copyPages({ bytesOf: () => b, pages, pageCounts: new Map([["a", n]]) }));
        if (pieces) written = pieces;
        copied = !!pieces;
      }
      // The written document's reader on what the copy wrote: the
      // objects it copied are the input's.
      if (written) {
        await each("written document", () => {
          const pdf = new WrittenPdf(written);
          const nums = pdf.pageNums();
          for (const p of nums.slice(0, 30)) pdf.internalLinks(p);
        });
      }
    } catch (e) {
      parentPort.postMessage({ finding: k, what: e.during ?? "?", error: String(e?.stack ?? e).split("\n").slice(0, 6).join("\n") });
      return;
    }
    parentPort.postMessage({ done: k, copied });
  }
}

class FuzzFinding extends Error {}

// ---- The main thread: the clock, the hang bound, the report ----

function main() {
  const args = process.argv.slice(2);
  let seconds = 15;
  let seed = (Date.now() >>> 0) % 100000;
  let out = null;
  const paths = [];
  for (let i = 0; i < args.length; i++) {
    if (args[i] === "--seconds") seconds = Number(args[++i]);
    else if (args[i] === "--seed") seed = Number(args[++i]);
    else if (args[i] === "--out") out = args[++i];
    else paths.push(args[i]);
  }
  const worker = new Worker(new URL(import.meta.url), { workerData: { seed, paths } });
  let current = -1;
  let startedAt = 0;
  let cases = 0;
  let copiedCases = 0;
  let seedNames = [];
  let finished = false;
  const began = Date.now();
  const finish = async (code, message, k = -1) => {
    if (finished) return;
    finished = true;
    clearInterval(timer);
    await worker.terminate();
    if (k >= 0) {
      // The input again, from its numbers, for the report.
      const list = await seeds(paths);
      const c = makeCase(list, seed, k);
      const dir = out ?? mkdtempSync(path.join(tmpdir(), "quibra-fuzz-pdf-"));
      mkdirSync(dir, { recursive: true });
      const file = path.join(dir, `case-${seed}-${k}.pdf`);
      writeFileSync(file, c.bytes);
      message += `\n  input: ${file} (from ${c.name}, mutations ${c.steps.join(",")}; --seed ${seed})`;
    }
    console.log(`fuzz-pdf: ${cases} cases (${copiedCases} copied whole, the others refused) in ${Math.round((Date.now() - began) / 1000)} s, seed ${seed}, ${seedNames.length} seeds${message ? `\n${message}` : ""}`);
    process.exit(code);
  };
  const deadline = Date.now() + seconds * 1000;
  const timer = setInterval(() => {
    if (current >= 0 && Date.now() - startedAt > HANG_MS) finish(1, `FINDING: case ${current} ran over ${HANG_MS / 1000} s`, current);
    else if (Date.now() > deadline) finish(0, "no finding");
  }, 200);
  worker.on("message", (m) => {
    if (m.seeds) seedNames = m.seeds;
    else if (m.start !== undefined) {
      current = m.start;
      startedAt = Date.now();
    } else if (m.done !== undefined) {
      current = -1;
      cases++;
      if (m.copied) copiedCases++;
    } else if (m.finding !== undefined) finish(1, `FINDING: case ${m.finding}, ${m.what}:\n${m.error}`, m.finding);
  });
  worker.on("error", (e) => finish(1, `FINDING: the worker failed: ${e?.stack ?? e}`, current));
  worker.on("exit", (code) => finish(1, `the worker ended (${code})`, current));
}

if (isMainThread) main();
else work(workerData);
