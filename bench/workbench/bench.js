// Workbench benchmark run in the real app's page (self-test mode). The runner
// puts the documents into the archive as 1.pdf, 2.pdf, ...; the page reads
// each (not timed), then times, as a user meets them:
//   open: from the bytes in hand to the page count, and to the first twelve
//         thumbnails drawn, for each document;
//   merge and save: all documents merged, Save… until the file is written.
// Then, when the runner put them there, a large document (large.pdf, one
// page copied 100,000 times) and a file whose page tree claims a million
// pages (liar.pdf): the large one is opened, scrolled, selected, rotated,
// shown large and saved, each step timed with the longest time the page's
// thread was held meanwhile and the most cards the grid built.
// The runner takes memory figures between the marks (page-runner.js): the
// web process's size at "idle", before anything is read, and its peak from
// "read" to "done".
out.docs = [];
const app = await theApp();
// Idle is the app at rest with its engine loaded and warmed up, as a user
// meets it a moment after launch.
await app.engineReady();
await sleep(500);
await mark("idle");

// The documents are read from the archive into Files (not timed).
const listed = (await api.archive_list()).map((e) => e.name);
const names = listed.filter((n) => /^\d+\.pdf$/.test(n)).sort();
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

if (ids.length) {
  const merged = app.merge(ids);
  check(merged, "merge failed");
  await mark("merged");
  const t0 = now();
  const saved = await app.save();
  out.save_ms = now() - t0;
  out.saved = saved;
  check(saved.status === "saved", "save: " + JSON.stringify(saved));
}
await mark("done");
for (const id of app.state().docs.map((d) => d.id)) app.close(id);

// ---- The large document ----

// The longest the page's thread was held: a timer asks to run as often as it
// may and notes how late it came (WebKit has no long-task entries).
// `holds` (optional) collects each hold over 50 ms with the phase it fell in
// and when it ended (ms since the page began), to set beside other events.
let phase = "";
function holdWatch(holds = null) {
  let last = now();
  let longest = 0;
  let on = true;
  const channel = new MessageChannel();
  channel.port1.onmessage = () => {
    const t = now();
    longest = Math.max(longest, t - last);
    if (holds && t - last > 50) holds.push(`${phase} ${Math.round(t - last)}@${Math.round(t)}`);
    last = t;
    if (on) setTimeout(() => channel.port2.postMessage(0), 1);
  };
  channel.port2.postMessage(0);
  return () => {
    on = false;
    return Math.max(longest, now() - last);
  };
}
const grid = document.getElementById("pages");
// The app's state as the test hook copies it would cost a copy of every
// page: the large part reads the page instead.
const status = () => document.getElementById("status");
const builtCards = () => grid.querySelectorAll("li.page").length;
let mostCards = 0;
const cardWatch = setInterval(() => (mostCards = Math.max(mostCards, builtCards())), 20);
// One step: its time, the longest hold of the thread while it ran and just
// after (what it left for layout and painting), the most cards built.
async function step(name, work, settle = 300) {
  phase = name;
  const stop = holdWatch();
  mostCards = builtCards();
  const t0 = now();
  const value = await work();
  const ms = now() - t0;
  await sleep(settle);
  const figures = { name, ms, longest_ms: stop(), cards: Math.max(mostCards, builtCards()) };
  out.large.steps.push(figures);
  // In the log too: a run that does not finish still tells its steps.
  await api.selftest_log("step " + JSON.stringify(figures));
  phase = "after " + name;
  await mark("large-" + name);
  return value;
}
const frame = () => new Promise((r) => { requestAnimationFrame(() => r()); setTimeout(r, 50); });

if (listed.includes("large.pdf")) {
  const file = await readFile("large.pdf");
  await sleep(1000);
  await mark("large-read");
  out.large = { size: file.size, steps: [] };
  // Also between the steps: what the engine sends later (the other pages'
  // sizes) lands on this thread too.
  out.large.holds = [];
  const stopAll = holdWatch(out.large.holds);
  let id = null;
  await step("open", async () => {
    const t0 = now();
    [id] = await app.openFiles([file]);
    out.large.count_ms = now() - t0;
    const drawn = () => {
      const imgs = [...grid.querySelectorAll("li.page:not(.alone)")].slice(0, 12).map((c) => c.querySelector(".thumb > img"));
      return imgs.length === 12 && imgs.every((img) => img && img.complete && img.naturalWidth > 0);
    };
    while (!drawn() && status().dataset.kind !== "error") await sleep(5);
  });
  out.large.pages = Number(grid.querySelector("li.page")?.getAttribute("aria-setsize"));
  check(out.large.pages > 1000, "the large document did not open: " + status().textContent);
  // Scrolling: a wheel's worth at a time down a stretch, then jumps across it.
  await step("scroll", async () => {
    for (let i = 0; i < 120; i++) {
      grid.scrollTop += 240;
      await frame();
    }
    for (const at of [0.5, 0.99, 0.25, 1, 0.75, 0]) {
      grid.scrollTop = at * grid.scrollHeight;
      await frame();
      await frame();
    }
  });
  // The keyboard: End and Home from the first card, a card far from those built.
  const key = (k, extra = {}) => (document.activeElement ?? grid).dispatchEvent(new KeyboardEvent("keydown", { key: k, bubbles: true, cancelable: true, ...extra }));
  grid.querySelector("li.page")?.focus();
  await step("end", async () => key("End"));
  check(document.activeElement?.getAttribute("aria-posinset") === String(out.large.pages), "End focuses the last card");
  await step("home", async () => key("Home"));
  await step("select-all", async () => document.getElementById("btn-select-all").click());
  check(status().dataset.kind !== "error", "select all");
  await step("rotate", async () => document.getElementById("btn-rotate-right").click());
  await step("view", async () => app.view(50000));
  app.closeView();
  await sleep(300);
  const saved = await step("save", () => app.save(), 1000);
  out.large.saved = saved;
  check(saved?.status === "saved", "large save: " + JSON.stringify(saved));
  await step("close", async () => app.close(id));
  out.large.longest_ms = stopAll();
}
clearInterval(cardWatch);

if (listed.includes("liar.pdf")) {
  const file = await readFile("liar.pdf");
  const t0 = now();
  const [id] = await app.openFiles([file]);
  out.liar = { ms: now() - t0, pages: app.state().docs.find((d) => d.id === id)?.pageCount ?? null, cards: builtCards() };
  await mark("liar");
}
await api.selftest_done(JSON.stringify(out));
