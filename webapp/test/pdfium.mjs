// The PDF engine for Node tests and tools: @embedpdf/pdfium from
// QUIBRA_NODE_MODULES (the build tree's node_modules, set by CTest) or
// webapp/node_modules, wrapped in the page's PdfCore.

import { createRequire } from "node:module";
import { existsSync, readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { PdfCore } from "../src/js/engine/pdfcore.js";
import { concatBytes } from "../src/js/base/base64.js";

const here = path.dirname(fileURLToPath(import.meta.url));

export function findModules() {
  const candidates = [process.env.QUIBRA_NODE_MODULES, path.join(here, "..", "node_modules")];
  return candidates.find((dir) => dir && existsSync(path.join(dir, "@embedpdf", "pdfium", "package.json"))) ?? null;
}

// A fresh engine, or null when the package is not installed.
export async function makeCore() {
  const dir = findModules();
  if (!dir) return null;
  const { init } = createRequire(path.join(dir, "resolve.js"))("@embedpdf/pdfium");
  const P = await init({ wasmBinary: readFileSync(path.join(dir, "@embedpdf", "pdfium", "dist", "pdfium.wasm")) });
  P.PDFiumExt_Init();
  return new PdfCore(P);
}

// The pieces of a written document as one array.
export const concat = concatBytes;
