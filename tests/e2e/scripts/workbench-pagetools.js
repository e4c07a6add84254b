// Find, crop and export as images on a real document (see
// workbench-pagetools.sh, which checks what was saved).

for (let i = 0; i < 300 && !app.state().docs.length; i++) await sleep(100);
const doc = app.state().docs[0];
check(doc?.pageCount >= 4, "the document opened: " + JSON.stringify(app.state().message));
await app.engineReady();

// ---- Find: Ctrl+F opens the bar, Enter searches, F3 goes to the next page found ----
const query = "copyright";
document.dispatchEvent(new KeyboardEvent("keydown", { key: "f", ctrlKey: true, bubbles: true, cancelable: true }));
check(!$("find-bar").hidden && document.activeElement === $("find-input"), "Ctrl+F opens the find bar with the focus in it");
$("find-input").value = query.toUpperCase();
$("find-input").dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true, cancelable: true }));
for (let i = 0; i < 600 && (app.findState().running || !$("find-count").textContent || /…/.test($("find-count").textContent)); i++) await sleep(50);
const state = app.findState();
const cur = () => app.state().docs.find((d) => d.id === app.state().currentId);
await api.selftest_log(`find: ${state.hits.length} pages; ${$("find-count").textContent}`);
check(state.open && !state.running, "the search ended");
check($("status-live").textContent.length > 0, "the result is said in the live status line");
const all = await app.find(query);
const hits = app.findState().hits;
check(all && all.pages === hits.length, "the search's result: " + JSON.stringify(all));
// F3 walks the pages found in order from the first shown, round the end:
// each visited once, their numbers said.
const found = [];
if (hits.length) {
  const seen = [];
  for (let i = 0; i < hits.length; i++) {
    document.dispatchEvent(new KeyboardEvent("keydown", { key: "F3", bubbles: true, cancelable: true }));
    seen.push(Number(/(\d+)/.exec($("find-count").textContent)?.[1]));
  }
  found.push(...new Set(seen));
  found.sort((a, b) => a - b);
  check(found.length === hits.length, `F3 visits every page found once: ${seen}`);
  const first = document.querySelector("#pages li.page.hit");
  check(first && first.getAttribute("aria-label").includes(app.text("findOnPage", { n: 1 }).split(":")[0]), "a card found is marked and says so");
}
const none = await app.find("zqxjvkw");
check(none?.pages === 0 && app.findState().hits.length === 0, "a word nowhere finds nothing");
$("find-input").dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true, cancelable: true }));
check($("find-bar").hidden, "Escape closes the find bar");

// A long document (the manual forty times over): the search shows its
// progress, the page keeps answering (timers come on time) and Stop ends it
// with what was found so far.
const long = app.merge(Array(40).fill(doc.id));
const searching = app.find(query);
let late = 0;
let last = performance.now();
for (let i = 0; i < 500 && !(app.findState().running && Number($("find-progress").value) > 0.02); i++) {
  await sleep(10);
  const now = performance.now();
  late = Math.max(late, now - last - 10);
  last = now;
}
const shown = !$("find-progress").hidden && /\d/.test($("find-count").textContent);
check(shown, "the search shows its progress: " + $("find-count").textContent);
$("btn-find-stop").click();
const stopped = await searching;
const longSearch = { ...stopped, late: Math.round(late) };
await api.selftest_log(`long search: ${JSON.stringify(stopped)}, timers at most ${Math.round(late)} ms late`);
check(stopped?.stopped === true, "Stop ends a long search with what was found: " + JSON.stringify(stopped));
check(late < 1000, `the page answered during the search (timers ${Math.round(late)} ms late)`);
app.close(long);
app.show(doc.id);
document.getElementById("btn-find-close").click();

// ---- Crop: by numbers, white margins, a box on the large view; undo and redo ----
check(app.crop([0], [36, 36, 36, 36]) === null, "page 1 cropped by numbers");
const trimmed = await app.trim([1]);
check(trimmed.status === "trimmed" && trimmed.changed === 1, "page 2 trimmed: " + JSON.stringify(trimmed));
await app.view(2, 1);
check(app.viewCrop({ left: 0.25, top: 0.25, right: 0.75, bottom: 0.75 }) === null, "page 3 cropped by a box on the large view");
app.closeView();
const crops = () => cur().pages.slice(0, 4).map((p) => p.crop);
check(crops()[0] && crops()[1] && crops()[2] && !crops()[3], "three pages cropped: " + JSON.stringify(crops()));
app.undo();
check(!crops()[2], "undo takes the last crop away");
app.redo();
check(crops()[2], "redo brings it back");
// A box too small is refused, and the page keeps its crop.
await app.view(2, 1);
check(typeof app.viewCrop({ left: 0.5, top: 0.5, right: 0.5, bottom: 0.5 }) === "string", "a box of nothing is refused");
app.closeView();
app.rotate(3, 90);
// A box on a turned page: its left half as shown is the page's lower half.
app.rotate(4, 90);
await app.view(4, 1);
check(app.viewCrop({ left: 0, top: 0, right: 0.5, bottom: 1 }) === null, "page 5, turned, cropped by a box");
// From the view, the keyboard's way: Margins… gives the dialog for the page shown.
await app.view(5, 1);
$("btn-view-crop").click();
$("btn-view-crop-margins").click();
check($("crop-dialog").open && $("crop-title").textContent === app.text("cropTitle", { n: 1 }), "Margins… opens the dialog for the page shown");
$("crop-top").value = "25,4";
$("btn-crop-apply").click();
check(!$("crop-dialog").open && JSON.stringify(cur().pages[5].crop) === "[72,0,0,0]", "the page shown cropped by numbers: " + JSON.stringify(cur().pages[5].crop));
check($("btn-view-crop").getAttribute("aria-pressed") === "false", "the view leaves its crop mode once the dialog cropped");
app.closeView();
// The thumbnail of the page cropped to its middle shows that part.
await app.idle();
const img = document.querySelector('#pages li.page[data-pos="2"] .thumb img');
await img?.decode().catch(() => {});
check(img && Math.abs(img.naturalWidth / img.naturalHeight - 612 / 792) < 0.25 && img.naturalWidth > 0, "the cropped page's thumbnail");
const saved = await app.save();
check(saved.status === "saved", "saved: " + JSON.stringify(saved));

// ---- Export: three pages as a ZIP at 72 dpi, one alone in the archive at 150 ----
const zipped = await app.exportImages([0, 1, 3], 72, "save");
check(zipped.status === "saved" && /\.zip$/.test(zipped.path ?? ""), "the images saved as a ZIP: " + JSON.stringify(zipped));
const kept = await app.exportImages([2], 150, "archive");
check(kept.status === "archived" && /-p3\.png$/.test(kept.name ?? ""), "one image kept in the archive: " + JSON.stringify(kept));

await api.selftest_done(
  JSON.stringify({ ok: errors.length === 0, errors, query, found, longSearch, saved: saved.path, zip: zipped.path, kept: kept.name }),
);
