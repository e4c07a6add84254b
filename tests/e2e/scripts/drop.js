// PDFs dragged from a file manager onto the window (drop.sh makes the drags
// with a real pointer): the page shows its drop hint while they are over it
// and hides it after; the dropped files open; the page stays where it was.
// Then a page card is dragged with the pointer to the end of its document.
// Last, a long document's grid, shown as a user sees it: only the cards near
// the screen are built; the keyboard reaches the others.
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
const moved = order();
const docs = app.state().docs.length;

// ---- A long document's grid ----
const gridErrors = [];
const expect = (cond, what) => cond || gridErrors.push(what);
const N = 2000;
const [longId] = await app.open([await app.makeFixture(N, "L")]);
const grid = document.getElementById("pages");
const built = () => [...grid.querySelectorAll("li.page:not(.alone)")];
const place = (el) => Number(el?.getAttribute("aria-posinset"));
const active = () => document.activeElement;
const columns = getComputedStyle(grid).gridTemplateColumns.split(" ").length;
const inView = (el) => {
  const g = grid.getBoundingClientRect();
  const r = el?.getBoundingClientRect();
  return Boolean(r) && r.top >= g.top - 1 && r.bottom <= g.bottom + 1;
};
const press = (key, mods = {}) =>
  active().dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true, ...mods }));
const longPages = () => app.state().docs.find((d) => d.id === longId)?.pages ?? [];

expect(built().length > 0 && built().length < 200, `cards built for ${N} pages: ${built().length}`);
expect(built().every((c, i) => c.getAttribute("role") === "option" && c.getAttribute("aria-setsize") === String(N) && place(c) === i + 1),
  "each card built tells its place and the count");
expect(grid.scrollHeight >= Math.ceil(N / columns) * 200, `the grid is as high as its ${Math.ceil(N / columns)} rows: ${grid.scrollHeight}`);
// Scrolled to the middle: the cards there are built, in order, and drawn.
grid.scrollTop = grid.scrollHeight / 2;
await until(() => place(built()[0]) > N / 4, 30);
const mid = built().map(place);
expect(mid[0] > N / 4 && mid.at(-1) < (3 * N) / 4 && mid.every((p, i) => !i || p === mid[i - 1] + 1), `cards in the middle: ${mid[0]}..${mid.at(-1)}`);
expect(built().some(inView), "cards built where the grid is scrolled to");
await app.idle();
const drawn = built().filter(inView).every((c) => c.querySelector(".thumb > img")?.naturalWidth > 0);
expect(drawn, "the cards in view are drawn");

// The keyboard, to cards not built: End, then up a row, Home, a screen down.
grid.scrollTop = 0;
await until(() => place(built()[0]) === 1, 30);
built()[0].focus();
press("End");
expect(place(active()) === N && active().tabIndex === 0 && inView(active()), `End: the last card focused and shown (${place(active())})`);
press("ArrowUp");
expect(place(active()) === N - columns, `ArrowUp: ${place(active())}`);
press("Home");
expect(place(active()) === 1 && grid.scrollTop < 50, `Home: ${place(active())}`);
press("PageDown");
expect(place(active()) > 1 + columns && inView(active()), `PageDown: ${place(active())}`);
press("Home");
// Scrolled away from, the focused card keeps the focus and the tab stop;
// the next arrow brings the grid back to it.
grid.scrollTop = grid.scrollHeight;
await until(() => place(built()[0]) > N / 2, 30);
expect(place(active()) === 1 && grid.querySelectorAll('li.page[tabindex="0"]').length === 1, `the focus stays on its card: ${place(active())}`);
press("ArrowRight");
expect(place(active()) === 2 && inView(active()), `back to the focus: ${place(active())}`);
// Ctrl+ArrowDown moves the page a row down and says where.
press("ArrowDown", { ctrlKey: true });
expect(longPages()[1 + columns]?.index === 1 && place(active()) === 2 + columns && inView(active()),
  `Ctrl+ArrowDown moved page 2 to ${longPages().findIndex((p) => p.index === 1) + 1}`);
expect(app.state().message.text === app.text("movedTo", { n: 2 + columns }), "the move is announced: " + app.state().message.text);
// Select all, rotate every page, undo: the cards built follow.
press("a", { ctrlKey: true });
expect(longPages().every((p) => p.selected) && built().every((c) => c.getAttribute("aria-selected") === "true"), "Ctrl+A selects every page");
press("r");
expect(longPages().every((p) => p.rotation === 90) && built().every((c) => c.dataset.rotation === "90"), "R rotates every page");
press("z", { ctrlKey: true });
expect(longPages().every((p) => p.rotation === 0) && built().every((c) => c.dataset.rotation === "0"), "Ctrl+Z");
// Delete the focused page: the focus goes to the next one.
press("Escape");
const before = longPages().length;
press("Delete");
expect(longPages().length === before - 1 && place(active()) === 2 + columns && active().dataset.key, `Delete: ${place(active())}`);
await log("grid " + JSON.stringify(gridErrors));

await api.selftest_done(JSON.stringify({
  opened,
  overlayShown,
  overlayHidden,
  sameAddress: location.href === href,
  order: moved,
  docs,
  grid: gridErrors,
  message: app.state().message,
}));
