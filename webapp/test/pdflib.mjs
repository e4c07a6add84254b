// Finds pdf-lib for the Node-side tools: QUIBRA_NODE_MODULES (the build
// tree's node_modules, set by CTest) or webapp/node_modules.

import { createRequire } from "node:module";
import { existsSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));

export function findModules() {
  const candidates = [process.env.QUIBRA_NODE_MODULES, path.join(here, "..", "node_modules")];
  return candidates.find((dir) => dir && existsSync(path.join(dir, "pdf-lib", "package.json"))) ?? null;
}

// The pdf-lib namespace, or null when it is not installed.
export function loadPdfLib() {
  const dir = findModules();
  if (!dir) return null;
  return createRequire(path.join(dir, "resolve.js"))("pdf-lib");
}
