// Writes the warm-up document into the web root when it is assembled:
// node write.mjs OUT.pdf. Made once here rather than at every launch.
import { writeFileSync, renameSync } from "node:fs";
import { makeWarmUpPdf } from "./document.js";

const out = process.argv[2];
if (!out) {
  console.error("usage: node write.mjs OUT.pdf");
  process.exit(2);
}
writeFileSync(`${out}.new`, await makeWarmUpPdf());
renameSync(`${out}.new`, out);
