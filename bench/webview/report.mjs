// Prints the figures of bench/webview/run.sh: raw numbers, then the ratios
// with their goals. Figures are reported, never asserted; only a wrong
// result (bytes that do not match, a command that answered wrongly) makes
// the run fail.
// Usage: node report.mjs RESULT_JSON MEM_TXT HOST_JSON LAUNCH_TXT
import { readFileSync } from "node:fs";

const [resultFile, memFile, hostFile, launchFile] = process.argv.slice(2);
const r = JSON.parse(readFileSync(resultFile, "utf8"));
const host = JSON.parse(readFileSync(hostFile, "utf8"));
const mem = Object.fromEntries(
  readFileSync(memFile, "utf8")
    .split("\n")
    .filter((l) => l.includes("="))
    .map((l) => l.split("=", 2)),
);
const MiB = 1 << 20;
const f1 = (x) => x.toFixed(1);
const f2 = (x) => x.toFixed(2);
const pad = (s, n) => String(s).padEnd(n);
const rate = (ms) => f1(r.total / MiB / (ms / 1000)) + " MiB/s";
const row = (what, ms, hostMs) =>
  console.log(
    `${pad(what, 34)} ${pad(f1(ms) + " ms", 11)} ${pad(rate(ms), 14)}` +
      (hostMs === undefined ? "" : ` host work ${f1(hostMs)} ms`),
  );
const kib = (k) => f1(Number(k) / 1024) + " MiB";
const median = (a) => {
  const s = [...a].sort((x, y) => x - y);
  return s.length % 2 ? s[s.length >> 1] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const verdict = (ok) => (ok ? "met" : "NOT met");
const wrong = [...(r.errors || [])];

console.log(`\n-- throughput: ${r.rounds} round trips of ${r.chunk / MiB} MiB = ${r.total / MiB} MiB of document`);
console.log(`   times are sums of the awaited bridge calls as the page saw them; each chunk was`);
console.log(`   Base64-encoded before its calls (${r.native_base64 ? "Uint8Array.toBase64" : "btoa"}, ${f1(r.encode_ms)} ms in all, not timed);`);
console.log(`   "host work" is the same command on the bridge alone, without the web view`);
console.log(`   one empty round trip: ${f2(r.empty_roundtrip_ms)} ms`);
row("save_chunk", r.save_chunk_ms, host.save_chunk_ms);
row("floor: unknown command, same text", r.save_floor_ms, host.unknown_ms);
if (host.body_ms !== undefined) console.log(`${pad("host: chunk bodies from their JSON", 34)} ${f1(host.body_ms)} ms`);
console.log(`${pad("archive_finish (one atomic write)", 34)} ${f1(r.archive_finish_ms)} ms`);
row("archive_read", r.archive_read_ms, host.archive_read_ms);
row(`floor: prefs_load, ${r.reply_chars} chars`, r.read_floor_ms, host.prefs_load_ms);
const channelRead = r.read_floor_ms - host.prefs_load_ms;
row("floor: prefs_load less its work", channelRead);

const docKb = r.total / 1024;
const base = Number(mem.app_base_kb);
const peak = Number(mem.app_save_peak_kb);
console.log(`\n-- memory (VmRSS; peaks are VmHWM, reset at the start of each phase)`);
console.log(`app before the save      ${kib(base)} (high-water mark since launch ${kib(mem.app_hwm_before_kb)})`);
console.log(`app peak during the save ${kib(peak)} = baseline + ${f2((peak - base) / docKb)} x document`);
console.log(`app after archive_finish ${kib(mem.app_after_save_kb)}`);
if (mem.app_read_peak_kb) console.log(`app peak during reads    ${kib(mem.app_read_peak_kb)}`);
if (mem.web_base_kb) {
  console.log(`web process before save  ${kib(mem.web_base_kb)} (holds the page's own copy of the document)`);
  console.log(`web process peak, save   ${kib(mem.web_save_peak_kb)}`);
  if (mem.web_read_peak_kb) console.log(`web process peak, reads  ${kib(mem.web_read_peak_kb)}`);
} else {
  console.log("web process              not found");
}
if (!mem.app_reset) console.log("(the high-water mark could not be reset: the save peak includes earlier peaks)");

if (Number(mem.archive_size) !== r.total) wrong.push(`archived size ${mem.archive_size}`);
if (mem.archive_sha256 !== r.sha256) wrong.push("archived bytes differ from the page's document");

const runs = { app: [], bare: [] };
const startup = { app: [], bare: [] };
for (const line of readFileSync(launchFile, "utf8").split("\n")) {
  const m = line.match(/^(app|bare) (\d+) ([\d.]+) (.*)$/);
  if (!m) continue;
  const start = Number(m[3]) * 1000;
  let page, origin;
  if (m[1] === "app") ({ page_ms: page, origin_ms: origin } = JSON.parse(m[4]));
  else [page, origin] = ["page_ms", "origin_ms"].map((k) => Number(new RegExp(k + "=([\\d.]+)").exec(m[4])?.[1]));
  if (!Number.isFinite(page)) wrong.push(`launch ${m[1]} ${m[2]} gave no time`);
  else if (m[2] !== "0") {
    runs[m[1]].push(page - start);
    startup[m[1]].push(origin - start);
  }
}
console.log(`\n-- launch: process start to the first statement of the script run after the first`);
console.log(`   finished load (ms; one warm-up launch of each not counted; in brackets the part`);
console.log(`   before the navigation started, performance.timeOrigin)`);
const launches = (k) => runs[k].map((x, i) => `${f1(x)} (${f1(startup[k][i])})`).join("  ");
console.log(`app  (self-test, window shown, sealed package over loopback)  ${launches("app")}`);
console.log(`bare (GtkWindow + WebKitWebView, same files via file://)      ${launches("bare")}`);
for (const k of ["app", "bare"])
  console.log(
    `${pad(k, 4)} median ${f1(median(runs[k]))} ms: start-up ${f1(median(startup[k]))} ms, ` +
      `navigation to script ${f1(median(runs[k].map((x, i) => x - startup[k][i])))} ms`,
  );

const saveRatio = r.save_floor_ms / r.save_chunk_ms;
const readRatio = channelRead / r.archive_read_ms;
const readRaw = r.read_floor_ms / r.archive_read_ms;
const memGoal = base + 1.2 * docKb;
const launchRatio = median(runs.app) / median(runs.bare);
console.log(`\n== ratios`);
console.log(`save_chunk / floor throughput     ${f2(saveRatio)}   goal >= 0.90  ${verdict(saveRatio >= 0.9)}`);
console.log(
  `archive_read / floor throughput   ${f2(readRatio)}   goal >= 0.90  ${verdict(readRatio >= 0.9)}` +
    `   (against prefs_load with its work: ${f2(readRaw)})`,
);
console.log(
  `peak during save                  ${kib(peak)}, goal <= ${kib(memGoal)} (baseline + 1.2 x document)  ${verdict(peak <= memGoal)}`,
);
console.log(
  `launch, median app / bare         ${f1(median(runs.app))} / ${f1(median(runs.bare))} ms = ${f2(launchRatio)}   goal <= 1.15  ${verdict(launchRatio <= 1.15)}`,
);
if (wrong.length) {
  console.log("\nWRONG RESULTS:\n  " + wrong.join("\n  "));
  process.exit(1);
}
