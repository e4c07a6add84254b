// Prints the figures of bench/workbench/run.sh with their ratios and goals.
// Figures are reported, never asserted; only a wrong result (a document not
// opened, pages missing from the saved file) makes the run fail.
// Usage: node report.mjs RESULT_JSON FIGURES_TXT [CPU_HOLDS_TXT]
import { readFileSync, existsSync } from "node:fs";

const [resultFile, figFile, cpuFile] = process.argv.slice(2);
const r = JSON.parse(readFileSync(resultFile, "utf8"));
const f = Object.fromEntries(
  readFileSync(figFile, "utf8")
    .split("\n")
    .filter((l) => l.includes("="))
    .map((l) => l.split("=", 2)),
);
const MiB = 1 << 20;
const f1 = (x) => Number(x).toFixed(1);
const f2 = (x) => Number(x).toFixed(2);
const verdict = (ok) => (ok ? "met" : "NOT met");
const wrong = [...(r.errors ?? [])];

const pages = r.docs.reduce((n, d) => n + d.pages, 0);
if (r.docs.length) {
  console.log("\n-- open: bytes in the page to page count, and to the first twelve thumbnails drawn");
  for (const d of r.docs) {
    console.log(`${d.name.padEnd(8)} ${f1(d.size / MiB).padStart(6)} MiB ${String(d.pages).padStart(5)} pages  count ${f1(d.count_ms).padStart(7)} ms  thumbnails ${f1(d.thumbs_ms).padStart(7)} ms`);
  }
  const first = r.docs[0];
  const ratio = first.thumbs_ms / Number(f.pdftoppm_ms);
  console.log(`pdftoppm, the same twelve thumbnails of ${first.name} (median of 5): ${f.pdftoppm_ms} ms`);
  console.log(`ratio (open to first screen / pdftoppm): ${f2(ratio)}  goal <= 4: ${verdict(ratio <= 4)}`);

  const saveRatio = r.save_ms / Number(f.qpdf_ms);
  console.log(`\n-- merge and save: ${r.docs.length} documents, ${pages} pages`);
  console.log(`workbench (Save… to the file written): ${f1(r.save_ms)} ms; qpdf --empty --pages: ${f.qpdf_ms} ms`);
  console.log(`ratio: ${f2(saveRatio)}  goal <= 1.5: ${verdict(saveRatio <= 1.5)}`);
  console.log(`saved: ${f.saved_pages} pages, ${f.saved_outline_top} top-level bookmarks`);

  const input = Number(f.input_bytes);
  const idle = Number(f.web_idle_kb) * 1024;
  const peak = Number(f.web_peak_kb) * 1024;
  const factor = (peak - idle) / input;
  const read = Number(f.web_read_kb) * 1024;
  console.log(`\n-- memory of the web process (VmRSS idle; VmHWM from the files read, as Files, to the end of the save)`);
  console.log(`idle ${f1(idle / MiB)} MiB, files read ${f1(read / MiB)} MiB, peak ${f1(peak / MiB)} MiB, input ${f1(input / MiB)} MiB`);
  console.log(`peak = idle + ${f2(factor)} x input  goal <= 6: ${verdict(factor <= 6)}`);
  if (f.merge_copy && f.merge_engine) {
    // [ms, bytes, peak kB, way, pages]
    const [copy, engine] = [f.merge_copy, f.merge_engine].map((l) => l.split(" "));
    console.log(`\n-- the same merge in Node: the byte copy against the engine's own page import (FPDF_ImportPagesByIndex)`);
    for (const [name, m] of [["byte copy", copy], ["engine", engine]]) {
      console.log(`${name.padEnd(10)} ${f1(m[0]).padStart(8)} ms  ${f1(m[1] / MiB).padStart(6)} MiB written  peak ${f1(m[2] / 1024).padStart(7)} MiB  (${m[3]})`);
    }
    console.log(`engine / copy: time ${f2(engine[0] / copy[0])}, peak memory ${f2(engine[2] / copy[2])}, size ${f2(engine[1] / copy[1])}`);
    if (copy[3] !== "copy") wrong.push(`the byte copy was not taken (${copy[3]})`);
    for (const m of [copy, engine]) if (Number(m[4]) !== pages) wrong.push(`the merge in Node (${m[3]}) wrote ${m[4]} pages of ${pages}`);
  }
  if (Number(f.saved_pages) !== pages) wrong.push(`saved ${f.saved_pages} pages of ${pages}`);
  if (Number(f.qpdf_pages) !== pages) wrong.push(`qpdf wrote ${f.qpdf_pages} pages of ${pages}`);
  if (f.saved_check === "failed") wrong.push("qpdf --check failed on the saved document");
}

// The page's thread's stretches without sleep (cpu-holds.mjs): [end ms, processor ms, wall ms].
const stretches =
  cpuFile && existsSync(cpuFile)
    ? readFileSync(cpuFile, "utf8").trim().split("\n").filter(Boolean).map((l) => l.split(" ").map(Number))
    : [];
// The longest in processor time of those that ended in (from, to].
const longestCpu = (from, to) => stretches.filter(([end]) => end > from && end <= to).reduce((a, s) => (s[1] > a[1] ? s : a), [0, 0, 0]);

if (r.large) {
  const L = r.large;
  const kb = (name) => (f[`large_${name.replaceAll("-", "_")}_kb`] ?? "").split(" ").map((v) => f1(Number(v) / 1024));
  console.log(`\n-- a large document: ${L.pages} pages, ${f1(L.size / MiB)} MiB; page count in ${f1(L.count_ms)} ms`);
  // Each step from the mark before it (the runner's clock), its own settling and what came between included.
  const at = (name) => Number(f[`t_large_${name.replaceAll("-", "_")}`]);
  let from = at("read");
  const cpuLongest = [];
  console.log("step         time ms  longest hold ms  cards built  web process MiB (now, peak since read)  longest stretch: processor ms / wall ms");
  for (const st of L.steps) {
    const [now, peak] = kb(st.name);
    const to = at(st.name);
    const [, cpu, wall] = longestCpu(from, to);
    if (stretches.length && from && to) cpuLongest.push(cpu);
    from = to;
    const stretch = stretches.length ? `${f1(cpu).padStart(8)} / ${f1(wall)}` : "";
    console.log(`${st.name.padEnd(12)} ${f1(st.ms).padStart(7)}  ${f1(st.longest_ms).padStart(15)}  ${String(st.cards).padStart(11)}  ${(now ?? "") + " / " + (peak ?? "")}`.padEnd(95) + stretch);
  }
  const longest = Math.max(L.longest_ms ?? 0, ...L.steps.map((st) => st.longest_ms));
  if (L.holds?.length) console.log(`holds over 50 ms (step, ms@end): ${L.holds.join(", ")}`);
  console.log(`memory when read: ${f1(Number(f.large_read_kb) / 1024)} MiB`);
  console.log(`longest hold of the page's thread, steps and between: ${f1(longest)} ms  goal <= 100: ${verdict(longest <= 100)}`);
  if (cpuLongest.length) {
    const cpu = Math.max(...cpuLongest);
    console.log(`longest stretch of the page's thread without sleep, in processor time (what it holds on a machine of its own): ${f1(cpu)} ms  goal <= 100: ${verdict(cpu <= 100)}`);
  }
  if (f.load_average) console.log(`load average (1, 5, 15 min) at the start: ${f.load_average_start}; at the end: ${f.load_average}`);
  if (Number(f.large_saved_pages) !== L.pages) wrong.push(`the large document saved ${f.large_saved_pages} pages of ${L.pages}`);
}
if (r.liar) {
  console.log(`\n-- a one-page file claiming 1,000,000 pages: opened in ${f1(r.liar.ms)} ms with ${r.liar.pages} page(s), ${r.liar.cards} card(s) built`);
  if (r.liar.pages !== 1) wrong.push(`the file claiming a million pages opened with ${r.liar.pages}`);
}
if (wrong.length) {
  console.log("\nWRONG:\n  " + wrong.join("\n  "));
  process.exit(1);
}
