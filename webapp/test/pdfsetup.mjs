// What the PDF tests and tools share: the engine and qpdf when installed, a
// scratch folder removed on exit with qpdf run over bytes in it, and the
// PDFs a tool's command line names.

import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { makeCore } from "./pdfium.mjs";

export { makeCore, concat } from "./pdfium.mjs";

export function hasQpdf() {
  try {
    execFileSync("qpdf", ["--version"], { stdio: "ignore" });
    return true;
  } catch {
    return false;
  }
}

// A fresh folder under the system's temporary one, removed when the process
// exits. write(bytes): a new file there with these bytes, its path;
// viaQpdf(bytes, ...args): qpdf with these arguments from the bytes to a
// new file, its bytes; check(bytes): what `qpdf --check` says of them.
export function scratch(prefix) {
  const dir = mkdtempSync(path.join(tmpdir(), prefix));
  process.on("exit", () => rmSync(dir, { recursive: true, force: true }));
  let serial = 0;
  const write = (bytes) => {
    const f = path.join(dir, `f${++serial}.pdf`);
    writeFileSync(f, bytes);
    return f;
  };
  const qpdf = (args) => execFileSync("qpdf", args, { stdio: ["ignore", "pipe", "pipe"] });
  const viaQpdf = (bytes, ...args) => {
    const out = path.join(dir, `q${++serial}.pdf`);
    qpdf([...args, write(bytes), out]);
    return new Uint8Array(readFileSync(out));
  };
  const check = (bytes) => qpdf(["--check", write(bytes)]).toString();
  return { dir, write, viaQpdf, check };
}

// A tool's command line: PDF files and folders (searched, in name order),
// and `--json OUT`. Returns {files, jsonOut}.
export function pdfArguments(argv = process.argv.slice(2)) {
  const args = [...argv];
  const jsonAt = args.indexOf("--json");
  const jsonOut = jsonAt >= 0 ? args.splice(jsonAt, 2)[1] : null;
  const files = [];
  const walk = (p) => {
    let st;
    try {
      st = statSync(p);
    } catch {
      return; // a dangling link
    }
    if (st.isDirectory()) for (const f of readdirSync(p).sort()) walk(path.join(p, f));
    else if (p.toLowerCase().endsWith(".pdf")) files.push(p);
  };
  args.forEach(walk);
  return { files, jsonOut };
}

// The engine, for a tool that cannot do without it.
export async function needCore() {
  const core = await makeCore();
  if (!core) throw new Error("@embedpdf/pdfium is not installed (set QUIBRA_NODE_MODULES)");
  return core;
}
