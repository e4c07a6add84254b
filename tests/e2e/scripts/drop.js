// PDFs dragged from a file manager onto the window (drop.sh makes the drags
// with a real pointer): the page shows its drop hint while they are over it
// and hides it after; the dropped files open; the page stays where it was.
// Then a page card is dragged with the pointer to the end of its document.
const api = window.pywebview.api;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const log = (line) => api.selftest_log(line);
const until = async (cond, tries) => {
  for (let i = 0; i < tries && !cond(); i++) await sleep(100);
  return Boolean(cond());
};

for (let i = 0; i < 200 && !window.quibraApp; i++) await sleep(50);
const app = window.quibraApp;
await app.ready();
const href = location.href;
const overlay = document.getElementById("drop-overlay");
let overlaySeen = false;
new MutationObserver(() => (overlaySeen ||= !overlay.hidden)).observe(overlay, { attributes: true });
await log("ready");

// The dropped files, then a moment for anything more that should not come.
await until(() => app.state().docs.length >= 2, 300);
await sleep(500);
const opened = app.state().docs.map((d) => [d.name, d.pageCount]);
const overlayShown = overlaySeen;
const overlayHidden = await until(() => overlay.hidden, 30);
await log("opened " + JSON.stringify(opened));

// The three-page document's cards, for the pointer: from the first card to
// the right half of the last. innerHeight tells the runner where the web
// view starts in the window (below the menu bar).
const first = app.state().docs.find((d) => d.pageCount === 3);
if (first) app.show(first.id);
await app.idle();
const cards = [...document.querySelectorAll("#pages li.page")];
const r0 = cards[0]?.getBoundingClientRect();
const rn = cards.at(-1)?.getBoundingClientRect();
if (r0 && rn) {
  const c = (v) => Math.round(v);
  await log(`move ${c(r0.left + r0.width / 2)} ${c(r0.top + r0.height / 2)} ` +
    `${c(rn.left + rn.width * 0.8)} ${c(rn.top + rn.height / 2)} ${window.innerHeight}`);
} else {
  await log("no cards");
}

const order = () => (app.state().docs.find((d) => d.id === first?.id)?.pages ?? []).map((p) => p.index);
await until(() => order()[0] !== 0, 300);
await api.selftest_done(JSON.stringify({
  opened,
  overlayShown,
  overlayHidden,
  sameAddress: location.href === href,
  order: order(),
  docs: app.state().docs.length,
  message: app.state().message,
}));
