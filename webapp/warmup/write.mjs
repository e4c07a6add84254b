// Writes the warm-up document into the web root when it is assembled:
// node write.mjs OUT.pdf [KINDS]. Made once here rather than at every launch.
// KINDS (for the benchmark): the kinds of embedded font to put in, as
// "cff,type1" (of cid, cff, type1, truetype) or "none"; all by default.
import { writeFileSync, renameSync } from "node:fs";
import { makeWarmUpPdf, FONT_KINDS } from "./document.js";

const [out, kindsArg] = process.argv.slice(2);
const kinds = kindsArg === undefined ? FONT_KINDS : kindsArg === "none" ? [] : kindsArg.split(",");
if (!out || kinds.some((k) => !FONT_KINDS.includes(k))) {
  console.error(`usage: node write.mjs OUT.pdf [none | KIND,KIND... of ${FONT_KINDS.join(", ")}]`);
  process.exit(2);
}
writeFileSync(`${out}.new`, await makeWarmUpPdf(3, { kinds }));
renameSync(`${out}.new`, out);
