// Workbench benchmark run in the real app's page (self-test mode). The runner
// puts the documents into the archive as 1.pdf, 2.pdf, ...; the page reads
// each (not timed), then times, as a user meets them:
//   open: from the bytes in hand to the page count, and to the first twelve
//         thumbnails drawn, for each document;
//   merge and save: all documents merged, Save… until the file is written.
// The runner takes memory figures between the marks (the page logs "mark
// NAME" and waits for "ack-NAME" in the archive): the web process's size at
// "idle", before anything is read, and its peak from "read" to "done".
const api = window.pywebview.api;
const now = () => performance.now();
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const out = { docs: [], errors: [] };
const check = (cond, what) => {
  if (!cond) out.errors.push(what);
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
// Idle is the app at rest with its engine loaded and warmed up, as a user
// meets it a moment after launch.
await app.engineReady();
await sleep(500);
await mark("idle");

// The documents are read from the archive into Files, as the Open… chooser
// gives them; reading is not timed.
async function readFile(name) {
  const parts = [];
  for (let offset = 0; ; ) {
    const text = await api.archive_read(name, offset, 3 * 1024 * 1024);
    const bytes = Uint8Array.fromBase64 ? Uint8Array.fromBase64(text) : Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
    parts.push(bytes);
    offset += bytes.length;
    if (bytes.length < 3 * 1024 * 1024) break;
  }
  return new File(parts, name, { type: "application/pdf" });
}

const names = (await api.archive_list()).map((e) => e.name).filter((n) => /^\d+\.pdf$/.test(n)).sort();
const filesRead = [];
for (const name of names) filesRead.push(await readFile(name));
// The reading's own garbage (text and pieces) is collected while idle; the
// runner takes the peak from here on, the Files themselves counting.
await sleep(3000);
await mark("read");
const ids = [];
for (const file of filesRead) {
  const name = file.name;
  const t0 = now();
  const [id] = await app.openFiles([file]);
  const countMs = now() - t0;
  await mark("count-" + name);
  const doc = app.state().docs.find((d) => d.id === id);
  check(doc, "did not open " + name + ": " + app.state().message.text);
  ids.push(id);
  // The first screen: the first twelve cards show their drawn page.
  const want = Math.min(12, doc?.pageCount ?? 0);
  const drawn = () => {
    const imgs = [...document.querySelectorAll("#pages li.page")].slice(0, want).map((c) => c.querySelector(".thumb > img"));
    return imgs.length === want && imgs.every((img) => img && img.complete && img.naturalWidth > 0);
  };
  while (!drawn() && now() - t0 < 120000) await sleep(2);
  const thumbsMs = now() - t0;
  await mark("thumbs-" + name);
  check(drawn(), "thumbnails of " + name + " not drawn");
  out.docs.push({ name, size: file.size, pages: doc?.pageCount, count_ms: countMs, thumbs_ms: thumbsMs });
}
await app.idle(120000);
await mark("opened");

const merged = app.merge(ids);
check(merged, "merge failed");
await mark("merged");
const t0 = now();
const saved = await app.save();
out.save_ms = now() - t0;
out.saved = saved;
check(saved.status === "saved", "save: " + JSON.stringify(saved));
await mark("done");
await api.selftest_done(JSON.stringify(out));
