// The page's thread's holds as the kernel counts them: samples the web
// process's main thread's state (/proc/PID/task/PID/stat) and processor time
// (.../schedstat) every millisecond and writes each stretch in which it was
// never seen asleep (it ran or waited for a processor), with the processor
// time it took. A sleep shorter than a sample may go unseen: stretches are
// then joined, and the figure errs long.
// On a shared machine a hold seen from inside the page (a late timer) is
// mostly time spent waiting for a processor; the processor time of the
// stretch is what the same work holds the thread on a machine of its own.
// Usage: node cpu-holds.mjs PID OUT   (until PID ends or SIGTERM)
// OUT lines: "END_MS CPU_MS WALL_MS", END_MS as Date.now(), for stretches
// over 10 ms of processor time.
import { readFileSync, writeFileSync } from "node:fs";

const [pid, out] = process.argv.slice(2);
const task = `/proc/${pid}/task/${pid}`;
const read = () => {
  try {
    const stat = readFileSync(`${task}/stat`, "utf8");
    // The state follows the command's name, which is in parentheses.
    const state = stat.slice(stat.lastIndexOf(")") + 2, stat.lastIndexOf(")") + 3);
    const [run] = readFileSync(`${task}/schedstat`, "utf8").split(" ").map(Number);
    return { t: performance.now(), run: run / 1e6, running: state === "R" };
  } catch {
    return null;
  }
};
const origin = Date.now() - performance.now();
const lines = [];
let last = read();
let stretch = null; // {from, run0, to, run}
const flush = () => {
  const cpu = stretch ? stretch.run - stretch.run0 : 0;
  if (cpu > 10) lines.push(`${Math.round(origin + stretch.to)} ${cpu.toFixed(1)} ${(stretch.to - stretch.from).toFixed(1)}`);
  stretch = null;
};
const done = () => {
  flush();
  writeFileSync(out, lines.join("\n") + "\n");
  process.exit(0);
};
process.on("SIGTERM", done);
setInterval(() => {
  const now = read();
  if (!now || !last) return done();
  // Seen asleep: the stretch so far ended (its processor time counted up
  // to this sample, as the kernel brings it up to date when it sleeps).
  if (!now.running) {
    if (stretch) {
      stretch.run = now.run;
      flush();
    }
  } else {
    stretch ??= { from: last.t, run0: last.run };
    stretch.to = now.t;
    stretch.run = now.run;
  }
  last = now;
}, 1);
