// Prints the figures of bench/workbench/soak.sh: each round's web process
// size and time against those of the first ten rounds (goal: within 15%).
// Only a wrong result (a round that did not open or save) fails the run.
// Usage: node soak-report.mjs RESULT_JSON ROUNDS_TXT
import { readFileSync } from "node:fs";

const [resultFile, figFile] = process.argv.slice(2);
const r = JSON.parse(readFileSync(resultFile, "utf8"));
const rss = new Map(
  readFileSync(figFile, "utf8")
    .split("\n")
    .filter(Boolean)
    .map((l) => l.split(" "))
    .map(([name, kb]) => [name, Number(kb) / 1024]),
);
const rounds = r.rounds.map((x, i) => ({ ...x, mib: rss.get(`round-${i + 1}`) }));
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length ? (s[(s.length - 1) >> 1] + s[s.length >> 1]) / 2 : NaN;
};
const f0 = (x) => x.toFixed(0);
const pct = (x, base) => `${x >= base ? "+" : ""}${(((x - base) / base) * 100).toFixed(1)}%`;

const first = rounds.slice(0, 10);
const baseMiB = rounds[9]?.mib ?? NaN;
const baseMs = median(first.map((x) => x.round_ms));
console.log(`\n-- ${rounds.length} rounds (open to the first screen, a page turned, saved, closed) of ${r.rounds.length ? "soak.pdf" : "nothing"}`);
console.log(`web process at start (engine warmed up, file read): ${f0(rss.get("start") ?? NaN)} MiB`);
console.log(`after round 10: ${f0(baseMiB)} MiB; round time, median of rounds 1-10: ${f0(baseMs)} ms`);
console.log("rounds      web process (after the last)     round time (median)");
for (let i = 0; i < rounds.length; i += 10) {
  const chunk = rounds.slice(i, i + 10);
  const last = chunk.at(-1).mib;
  const ms = median(chunk.map((x) => x.round_ms));
  console.log(`${String(i + 1).padStart(4)}-${String(i + chunk.length).padEnd(4)}   ${f0(last).padStart(6)} MiB ${pct(last, baseMiB).padStart(8)}        ${f0(ms).padStart(6)} ms ${pct(ms, baseMs).padStart(8)}`);
}
const later = rounds.slice(10);
if (later.length) {
  const worst = Math.max(...later.map((x) => x.mib));
  const lastTen = median(rounds.slice(-10).map((x) => x.round_ms));
  const slowest = Math.max(...later.map((x, i) => median(rounds.slice(10 + i - (i % 10), 20 + i - (i % 10)).map((y) => y.round_ms))));
  console.log(`largest after round 10: ${f0(worst)} MiB (${pct(worst, baseMiB)}); goal within 15%: ${worst <= baseMiB * 1.15 ? "met" : "NOT met"}`);
  console.log(`round time, median of the last ten: ${f0(lastTen)} ms (${pct(lastTen, baseMs)}); slowest ten-round median ${f0(slowest)} ms (${pct(slowest, baseMs)}); goal within 15%: ${slowest <= baseMs * 1.15 ? "met" : "NOT met"}`);
}
const lastRound = r.rounds.at(-1);
if (lastRound?.workers) console.log(`engine: ${lastRound.workers} workers started in all; its memory as last told ${f0(lastRound.engine_mib)} MiB`);
if (r.errors?.length) {
  console.log("\nWRONG:\n  " + r.errors.join("\n  "));
  process.exit(1);
}
