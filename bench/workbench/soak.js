// A day's work in one window, run in the real app's page (self-test mode):
// the document the runner put into the archive as soak.pdf is read once into
// a File, as the Open… chooser gives it; then, round after round, it is
// opened as a new document (to its first screen of thumbnails), a page is
// turned, it is saved and closed. After each round the page logs "mark
// round-N" and waits for the runner, which takes the web process's size.
// Round count: the archive entry rounds-N.
const api = window.pywebview.api;
const now = () => performance.now();
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const out = { rounds: [], errors: [] };
const check = (cond, what) => {
  if (!cond) out.errors.push(what);
  return cond;
};
const mark = async (what) => {
  await api.selftest_log("mark " + what);
  const t0 = now();
  while (now() - t0 < 60000) {
    if ((await api.archive_read("ack-" + what, 0, 1)) !== undefined) return;
    await sleep(10);
  }
  check(false, "runner never answered " + what);
};

for (let i = 0; i < 200 && !window.quibraApp; i++) await sleep(50);
const app = window.quibraApp;
await app.ready();
await app.engineReady();

const entries = (await api.archive_list()).map((e) => e.name);
const rounds = Number(entries.find((n) => /^rounds-\d+$/.test(n))?.slice(7) ?? 300);
const parts = [];
for (let offset = 0; ; ) {
  const text = await api.archive_read("soak.pdf", offset, 3 * 1024 * 1024);
  const bytes = Uint8Array.fromBase64 ? Uint8Array.fromBase64(text) : Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
  parts.push(bytes);
  offset += bytes.length;
  if (bytes.length < 3 * 1024 * 1024) break;
}
const file = new File(parts, "soak.pdf", { type: "application/pdf" });
parts.length = 0;
await sleep(2000);
await mark("start");

for (let round = 1; round <= rounds && out.errors.length < 5; round++) {
  const t0 = now();
  const [id] = await app.openFiles([file]);
  if (!check(id, `round ${round}: did not open: ${app.state().message.text}`)) break;
  const opened = now() - t0;
  await app.idle(60000);
  app.rotate(0, 90);
  const saved = await app.save();
  check(saved.status === "saved", `round ${round}: save: ${JSON.stringify(saved)}`);
  app.close(id);
  const took = now() - t0;
  const engine = app.engine();
  out.rounds.push({ open_ms: opened, round_ms: took, engine_mib: engine.memory / 1048576, workers: engine.workers });
  await mark("round-" + round);
}
await api.selftest_done(JSON.stringify(out));
