// Prints the figures of bench/workbench/soak.sh: the web process's size
// after rounds 10, 100, 200 and 300 and its peak over the rounds, against
// the size after round 10, and each ten rounds' time against the first
// ten's (goals: within 15%), with the load average beside them; and the
// app's own process (the host) after rounds 10 and the last. Fails only
// on a wrong result: a round that did not open or save, a web process that
// ended, a run that stopped before its last round.
// Usage: node soak-report.mjs RESULT_JSON ROUNDS_TXT ROUNDS
import { existsSync, readFileSync } from "node:fs";

const [resultFile, figFile, wanted] = process.argv.slice(2);
const result = existsSync(resultFile) ? JSON.parse(readFileSync(resultFile, "utf8")) : null;
// NAME VmRSS VmHWM load host-VmRSS [figures]
const marks = new Map();
const wrong = [...(result?.errors ?? [])];
for (const line of readFileSync(figFile, "utf8").split("\n").filter(Boolean)) {
  const [name, rss, hwm, load, host, ...rest] = line.split(" ");
  if (name === "web-process-ended-before") {
    wrong.push(`the web process ended before ${rss}`);
    continue;
  }
  marks.set(name, { mib: Number(rss) / 1024, peak: Number(hwm) / 1024, load: Number(load), hostMib: Number(host) / 1024, ...JSON.parse(rest.join(" ").trim() || "{}") });
}
const rounds = [];
for (let i = 1; marks.has(`round-${i}`); i++) rounds.push(marks.get(`round-${i}`));
if (!result) wrong.push(`the run stopped after round ${rounds.length} (no result: the watchdog, or the app ended)`);
else if (rounds.length < Number(wanted)) wrong.push(`${rounds.length} of ${wanted} rounds ran`);

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length ? (s[(s.length - 1) >> 1] + s[s.length >> 1]) / 2 : NaN;
};
const f0 = (x) => (x ?? NaN).toFixed(0);
const slope = (points) => {
  const n = points.length;
  const mx = points.reduce((a, [x]) => a + x, 0) / n;
  const my = points.reduce((a, [, y]) => a + y, 0) / n;
  const sxx = points.reduce((a, [x]) => a + (x - mx) ** 2, 0);
  return points.reduce((a, [x, y]) => a + (x - mx) * (y - my), 0) / sxx;
};
const pct = (x, base) => `${x >= base ? "+" : ""}${(((x - base) / base) * 100).toFixed(1)}%`;
const loads = (xs) => {
  const l = xs.map((x) => x.load);
  return `${Math.min(...l).toFixed(1)}-${Math.max(...l).toFixed(1)}`;
};

const start = marks.get("start");
const base = rounds[9];
const baseMs = median(rounds.slice(0, 10).map((x) => x.round_ms));
console.log(`\n-- ${rounds.length} rounds of soak.pdf: opened to its first screen, a page turned, saved, closed; each taken once the app is at rest`);
console.log(`web process at start (engine warmed up, file read): ${f0(start?.mib ?? NaN)} MiB`);
console.log("rounds      web process (after the last)     round time (median)      load average");
for (let i = 0; i < rounds.length; i += 10) {
  const chunk = rounds.slice(i, i + 10);
  const last = chunk.at(-1).mib;
  const ms = median(chunk.map((x) => x.round_ms));
  const head = `${String(i + 1).padStart(4)}-${String(i + chunk.length).padEnd(4)}`;
  console.log(`${head}   ${f0(last).padStart(6)} MiB ${pct(last, base?.mib).padStart(8)}        ${f0(ms).padStart(6)} ms ${pct(ms, baseMs).padStart(8)}      ${loads(chunk)}`);
}
if (base) {
  console.log(`\nafter round 10: ${f0(base.mib)} MiB`);
  for (const n of [100, 200, 300]) if (rounds[n - 1]) console.log(`after round ${n}: ${f0(rounds[n - 1].mib)} MiB (${pct(rounds[n - 1].mib, base.mib)})`);
  const later = rounds.slice(10);
  if (later.length) {
    const worst = Math.max(...later.map((x) => x.mib));
    // VmHWM since the start mark: every moment of every round, not only at rest.
    const peak = rounds.at(-1).peak;
    console.log(`largest after a round past the tenth: ${f0(worst)} MiB (${pct(worst, base.mib)}); goal within 15%: ${worst <= base.mib * 1.15 ? "met" : "NOT met"}`);
    console.log(`peak over all rounds (at any moment, mid-save included): ${f0(peak)} MiB (${pct(peak, base.mib)})`);
    // A round's size swings by several MiB with the collector's timing: the
    // line fitted through the sizes after rounds 11 on tells a creep apart
    // from that.
    if (later.length >= 10) console.log(`creep: ${f0(slope(later.map((x, i) => [i, x.mib * 1024])))} kB a round (least squares over rounds 11-${rounds.length})`);
    const lastTen = rounds.slice(-10);
    const lastMs = median(lastTen.map((x) => x.round_ms));
    let slowest = 0;
    for (let i = 10; i < rounds.length; i += 10) slowest = Math.max(slowest, median(rounds.slice(i, i + 10).map((x) => x.round_ms)));
    console.log(`round time, median of rounds 1-10: ${f0(baseMs)} ms (load ${loads(rounds.slice(0, 10))}); of the last ten: ${f0(lastMs)} ms (${pct(lastMs, baseMs)}, load ${loads(lastTen)})`);
    console.log(`slowest ten-round median: ${f0(slowest)} ms (${pct(slowest, baseMs)}); goal within 15%: ${slowest <= baseMs * 1.15 ? "met" : "NOT met"}`);
    const hostWorst = Math.max(...later.map((x) => x.hostMib));
    const hostLast = rounds.at(-1).hostMib;
    console.log(
      `app's own process (the host): ${f0(start?.hostMib ?? NaN)} MiB at start, ${f0(base.hostMib)} after round 10, ${f0(hostLast)} after the last (${pct(hostLast, base.hostMib)}), largest ${f0(hostWorst)} (${pct(hostWorst, base.hostMib)})` +
        (later.length >= 10 ? `, creep ${f0(slope(later.map((x, i) => [i, x.hostMib * 1024])))} kB a round` : ""),
    );
  }
}
const lastRound = rounds.at(-1);
if (lastRound?.workers) console.log(`engine: ${lastRound.workers} workers started in all; its memory as last told ${f0(lastRound.engine_mib)} MiB`);
if (wrong.length) {
  console.log("\nWRONG:\n  " + wrong.join("\n  "));
  process.exit(1);
}
