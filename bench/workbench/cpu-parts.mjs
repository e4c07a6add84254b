// Where a launch's processor time goes, part by part: the app's processes
// and their threads are sampled from /proc every 20 ms, and the processor
// time each part took between two moments of the page is summed. On a
// machine of two cores, what a first screen costs in all adds up as much as
// what it waits for: the engine's thread, the compiling of its code on
// helper threads, the page's thread, and the painting all share them.
//
// node cpu-parts.mjs sample PID OUT     samples PID's tree until it ends
// node cpu-parts.mjs parts OUT RESULT   prints {part: ms} as JSON, between
//   RESULT's cold.arrived and cold.drawn (page times from its origin, the
//   page's performance.timeOrigin)
import { readFileSync, readdirSync, appendFileSync, existsSync } from "node:fs";

const TICK_MS = 1000 / 100; // USER_HZ on Linux

// A thread's part from its process's and its own name (the kernel keeps the
// last 15 characters of WebKit's thread names, the first 15 of others).
export function partOf(proc, thread) {
  if (proc === "WebKitWebProces") {
    if (thread === "WebKitWebProces") return "page";
    if (thread === "WebCore: Worker") return "engine";
    if (/Helper Thread|JITWorker|Wasm/.test(thread)) return "compiling";
    if (/^Skia|^llvmpipe|Compositor|^gl|^swrast/.test(thread)) return "painting";
    return "web other";
  }
  if (proc === "WebKitNetworkPr") return "network";
  if (proc === "quibra") return "host";
  return "other";
}

function children(pid) {
  let out = [];
  try {
    for (const task of readdirSync(`/proc/${pid}/task`)) {
      try {
        const list = readFileSync(`/proc/${pid}/task/${task}/children`, "utf8").trim();
        if (list) out = out.concat(list.split(/\s+/));
      } catch {
        // Gone meanwhile.
      }
    }
  } catch {
    // Gone meanwhile.
  }
  return out;
}

function tree(pid) {
  const all = [pid];
  for (let i = 0; i < all.length; i++) all.push(...children(all[i]));
  return all;
}

// {"process/tid/thread": ticks} of every thread below `root`.
function snapshot(root) {
  const snap = {};
  for (const pid of tree(root)) {
    let proc;
    let tasks;
    try {
      proc = readFileSync(`/proc/${pid}/comm`, "utf8").trim();
      tasks = readdirSync(`/proc/${pid}/task`);
    } catch {
      continue;
    }
    for (const tid of tasks) {
      try {
        const stat = readFileSync(`/proc/${pid}/task/${tid}/stat`, "utf8");
        const name = stat.slice(stat.indexOf("(") + 1, stat.lastIndexOf(")"));
        const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
        snap[`${proc}/${tid}/${name}`] = Number(fields[11]) + Number(fields[12]);
      } catch {
        // Gone meanwhile.
      }
    }
  }
  return snap;
}

async function sample(pid, out) {
  while (existsSync(`/proc/${pid}`)) {
    appendFileSync(out, JSON.stringify([Date.now(), snapshot(pid)]) + "\n");
    await new Promise((r) => setTimeout(r, 20));
  }
}

export function parts(rows, from, to) {
  const at = (t) => rows.reduce((best, row) => (row[0] <= t ? row : best), rows[0]);
  const [, a] = at(from);
  const [, b] = at(to);
  const sums = {};
  for (const [key, ticks] of Object.entries(b)) {
    const [proc, , thread] = key.split("/");
    const part = partOf(proc, thread);
    sums[part] = (sums[part] ?? 0) + (ticks - (a[key] ?? 0)) * TICK_MS;
  }
  sums.all = Object.values(sums).reduce((x, y) => x + y, 0);
  return sums;
}

const [verb, ...args] = process.argv.slice(2);
if (verb === "sample") await sample(args[0], args[1]);
else if (verb === "parts") {
  const rows = readFileSync(args[0], "utf8")
    .trim()
    .split("\n")
    .map((line) => JSON.parse(line));
  const r = JSON.parse(readFileSync(args[1], "utf8"));
  console.log(JSON.stringify(parts(rows, r.origin + r.cold.arrived, r.origin + r.cold.drawn)));
}
