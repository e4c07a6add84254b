// The first screen on the user's path, run in the real app's page (self-test
// mode) launched with a document, as `quibra file.pdf`: from the moment the
// host hands the file to the page (window.quibraOpen, noted by the test
// hook) to the first twelve thumbnails drawn. The engine is still loading
// and warming up then, as at every launch with a file. Then, the engine
// ready and the document closed, the same file handed over again as a
// second launch hands it to the running window (the runner put it in the
// archive as doc.pdf), WARM times.
// Launched with no document and "midwarm" in the archive, the page hands
// itself doc.pdf MIDWARM_AT ms after it began instead, while the engine is
// still loading or warming up, as a file opened from the desktop a moment
// after launch, and times that first screen alone.
const api = window.pywebview.api;
const now = () => performance.now();
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const WARM = 2;
// origin: the page's time origin, for cpu-parts.mjs.
const out = { warm: [], errors: [], origin: performance.timeOrigin };

for (let i = 0; i < 400 && !window.quibraApp; i++) await sleep(25);
const app = window.quibraApp;
const engineReady = app.engineReady().then(() => (out.engine_ready = now()));
const grid = document.getElementById("pages");

// The first twelve cards (or all of a shorter document) show their drawn
// page, as images decoded; then a frame for their painting.
function drawn() {
  const first = grid.querySelector("li.page:not(.alone)");
  if (!first) return false;
  const want = Math.min(12, Number(first.getAttribute("aria-setsize")) || 0);
  const imgs = [...grid.querySelectorAll("li.page:not(.alone)")].slice(0, want).map((c) => c.querySelector(".thumb > img"));
  return want > 0 && imgs.length === want && imgs.every((img) => img && img.complete && img.naturalWidth > 0);
}
async function firstScreen(limit = 120000) {
  const t0 = now();
  while (!drawn()) {
    if (now() - t0 > limit) return null;
    await sleep(2);
  }
  await new Promise((r) => {
    requestAnimationFrame(() => setTimeout(r, 0));
    setTimeout(r, 100);
  });
  return now();
}

async function readDoc() {
  const parts = [];
  for (let offset = 0; ; ) {
    const text = await api.archive_read("doc.pdf", offset, 3 * 1024 * 1024);
    const bytes = Uint8Array.fromBase64(text);
    parts.push(bytes);
    offset += bytes.length;
    if (bytes.length < 3 * 1024 * 1024) break;
  }
  const whole = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
  parts.reduce((o, p) => (whole.set(p, o), o + p.length), 0);
  return whole.toBase64();
}

const MIDWARM_AT = 900;
const midwarm = (await api.archive_list()).some((e) => e.name === "midwarm");
if (midwarm) {
  const b64 = await readDoc();
  await sleep(Math.max(0, MIDWARM_AT - now()));
  let ready = false;
  engineReady.then(() => (ready = true));
  await sleep(0);
  const before = app.arrivals().length;
  window.quibraOpen([{ name: "doc.pdf", b64 }]);
  const wasReady = ready;
  const t = await firstScreen();
  const arrivedAt = app.arrivals()[before];
  if (t === null) out.errors.push("the first screen of a file opened during the warm-up was not drawn");
  else out.midwarm = { arrived: arrivedAt, drawn: t, ms: t - arrivedAt, engineWasReady: wasReady };
} else await launchRuns();
await api.selftest_done(JSON.stringify(out));

// The launch with the document, then the same file again with the engine
// ready (WARM).
async function launchRuns() {
  const at = await firstScreen();
  const arrived = app.arrivals();
  if (at === null || !arrived.length) out.errors.push("the launch's first screen was not drawn: " + document.getElementById("status")?.textContent);
  else out.cold = { arrived: arrived[0], drawn: at, ms: at - arrived[0] };
  out.pages = Number(grid.querySelector("li.page")?.getAttribute("aria-setsize")) || 0;

  // Again with the engine ready and idle.
  await engineReady;
  await app.idle(60000);
  const b64 = await readDoc();
  for (let round = 0; round < WARM; round++) {
    for (const d of app.state().docs) app.close(d.id);
    // The fresh worker a page without documents gets, loaded and warmed.
    await sleep(1500);
    await app.engineReady();
    await sleep(500);
    const before = app.arrivals().length;
    window.quibraOpen([{ name: "doc.pdf", b64 }]);
    const t = await firstScreen();
    const arrivedNow = app.arrivals()[before];
    if (t === null) out.errors.push("a warm first screen was not drawn");
    else out.warm.push(t - arrivedNow);
    await app.idle(60000);
  }
}
