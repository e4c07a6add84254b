// The bundled workbench end to end: of the files given on the command line,
// the one with a user password is unlocked in the page, it and the
// owner-protected one are saved, the two fixtures (with bookmarks and links)
// are merged, a page rotated and one deleted, the result saved and archived,
// and the main screen captured in both themes. The runner checks the files
// on disk.
const log = (line) => api.selftest_log(line);

await log("ready");
// The engine warms up on a document written into the web root at build time.
{
  const warm = await fetch("warmup.pdf");
  const size = warm.ok ? (await warm.arrayBuffer()).byteLength : 0;
  check(size > 10000, `warm-up document served (${warm.status}, ${size} bytes)`);
}

// The host hands the files from the command line to window.quibraOpen after
// the load: two fixtures, an owner-protected one that opens without asking,
// and one with a user password, which the page asks for.
const dialog = document.getElementById("password-dialog");
const until = async (cond, what, tries = 300) => {
  for (let i = 0; i < tries && !cond(); i++) await sleep(50);
  check(cond(), "timed out: " + what);
};
const answer = async (password) => {
  document.getElementById("password-input").value = password;
  document.getElementById("btn-password-ok").click();
  await sleep(100);
};
await until(() => dialog.open, "the password dialog");
check(/locked\.pdf/.test(document.getElementById("password-text").textContent), "the dialog names the file");
check(document.getElementById("password-error").hidden, "no error before the first try");
await answer("wrong");
await until(() => dialog.open, "the dialog asks again");
check(!document.getElementById("password-error").hidden, "a wrong password is said to be wrong");
await log("asked again after a wrong password");
await answer("geheim");
for (let i = 0; i < 150 && app.state().docs.length < 4; i++) await sleep(100);
check(!dialog.open, "the dialog closed after the right password");
const opened = app.state().docs;
check(opened.length === 4, "documents opened from the command line: " + opened.length);
const byName = Object.fromEntries(opened.map((d) => [d.name, d]));
check(byName["fixture-A.pdf"]?.pageCount === 3, "fixture A has 3 pages");
check(byName["fixture-B.pdf"]?.pageCount === 2, "fixture B has 2 pages");
check(byName["owner.pdf"]?.pageCount === 2, "the owner-protected file opened with its 2 pages");
check(byName["locked.pdf"]?.pageCount === 1, "the locked file opened with its page");
await log("opened " + opened.map((d) => d.name + ":" + d.pageCount).join(" "));
// Two locked files in one batch, from the keyboard: the first given up at
// the prompt with Escape is said at once, while the second is asked for;
// once that opens, the focus is on its pages.
{
  const play = (steps) => api.selftest_input(JSON.stringify(steps));
  const blob = app.sourceFile(byName["locked.pdf"]?.id);
  check(blob instanceof Blob, "the locked file's bytes are kept");
  const promptFor = (name) => dialog.open && document.getElementById("password-text").textContent.includes(name);
  const batch = app.openFiles([new File([blob], "uno.pdf"), new File([blob], "due.pdf")]);
  await until(() => promptFor("uno.pdf"), "the prompt for the first file");
  await play([{ t: "key", code: 53 }]);
  await until(() => promptFor("due.pdf"), "the prompt for the second file");
  const said = document.getElementById("status-live").textContent;
  check(said.includes(app.text("passwordCancelled", { name: "uno.pdf" })), "the file given up is said at once: " + said);
  await play([{ t: "text", s: "geheim" }, { t: "key", code: 36 }]);
  await batch;
  const due = app.state().docs.find((d) => d.name === "due.pdf");
  check(due && app.state().currentId === due.id, "the second file opened");
  check(document.activeElement?.classList.contains("page"), "after the prompt the focus is on a card: " + document.activeElement?.tagName);
  if (due) app.close(due.id);
}

// The unlocked document saved on its own (the runner checks it is not encrypted).
app.show(byName["locked.pdf"]?.id);
const savedLocked = await app.save();
check(savedLocked.status === "saved", "unlocked document saved: " + JSON.stringify(savedLocked));
app.show(byName["owner.pdf"]?.id);
const savedOwner = await app.save();
check(savedOwner.status === "saved", "owner-protected document saved: " + JSON.stringify(savedOwner));

// Merge A then B, whatever order the files arrived in.
const mergedId = app.merge([byName["fixture-A.pdf"]?.id, byName["fixture-B.pdf"]?.id]);
check(mergedId && app.state().currentId === mergedId, "the merged document is current");
const pageList = () => app.state().docs.find((d) => d.id === mergedId)?.pages ?? [];
const describe = () => pageList().map((p) => `${p.srcName}#${p.index}@${p.rotation}`).join(",");
check(describe() === "fixture-A.pdf#0@0,fixture-A.pdf#1@0,fixture-A.pdf#2@0,fixture-B.pdf#0@0,fixture-B.pdf#1@0",
  "merged pages: " + describe());

// A-2 a quarter turn clockwise, B-2 deleted.
app.rotate(1, 90);
app.remove(4);
check(describe() === "fixture-A.pdf#0@0,fixture-A.pdf#1@90,fixture-A.pdf#2@0,fixture-B.pdf#0@0",
  "edited pages: " + describe());
check(document.querySelectorAll("#pages li.page").length === 4, "four page cards shown");
// A list that overflows has the page's still scrollbar, which takes its
// width, not WebKit's overlay one, which takes none and fades in and out
// frame by frame.
{
  const list = Object.assign(document.createElement("div"), { className: "pages" });
  list.style.cssText = "position: fixed; height: 60px; width: 120px";
  const tall = document.createElement("div");
  tall.style.cssText = "height: 600px";
  list.append(tall);
  document.body.append(list);
  const bar = list.offsetWidth - list.clientWidth;
  list.remove();
  check(bar === 12, "a scrolling list shows the page's scrollbar: " + bar + " px");
}
// The cards on screen, in order, as the document's pages (cards are kept
// and moved between edits, not made anew).
const cardsShown = () =>
  [...document.querySelectorAll("#pages li.page")]
    .map((c) => `${c.querySelector(".num").textContent}:${c.dataset.index}@${c.dataset.rotation}${c.getAttribute("aria-selected") === "true" ? "*" : ""}`)
    .join(",");
const cardsWanted = () => pageList().map((p, i) => `${i + 1}:${p.index}@${p.rotation}${p.selected ? "*" : ""}`).join(",");
const checkCards = (when) => check(cardsShown() === cardsWanted(), `cards ${when}: ${cardsShown()} for ${cardsWanted()}`);
checkCards("after a rotation and a deletion");
await log("edited " + describe());

// A save cancelled from the status line: nothing written, the page free again.
const cancelling = app.save();
check(!document.getElementById("btn-cancel-job").hidden, "Cancel shown while saving");
document.getElementById("btn-cancel-job").click();
const cancelledSave = await cancelling;
check(cancelledSave.status === "cancelled", "cancelled save: " + JSON.stringify(cancelledSave));
check(window.__quibraOccupato === false && document.getElementById("btn-cancel-job").hidden, "idle after cancelling");
check(app.state().message.text === app.text("jobCancelled"), "the page says it was cancelled: " + app.state().message.text);

// Save: busy exactly while the job runs; self-test mode writes without a panel.
check(window.__quibraOccupato === false, "idle before saving");
const saving = app.save();
check(window.__quibraOccupato === true, "busy while saving");
const saved = await saving;
check(window.__quibraOccupato === false, "idle after saving");
check(saved.status === "saved" && /\/dati-prova\/salvati\/[^/]+\.pdf$/.test(saved.path ?? ""),
  "save result " + JSON.stringify(saved));
await log("saved " + JSON.stringify(saved));

// Keep in the archive, and see it listed back with its size.
const kept = await app.archive();
check(kept.status === "archived" && typeof kept.name === "string", "archive result " + JSON.stringify(kept));
check(window.__quibraOccupato === false, "idle after archiving");
const listed = await app.archiveList();
check(listed.length === 1 && listed[0].name === kept.name && listed[0].size === kept.size,
  "archive list " + JSON.stringify(listed));
await log("archived " + JSON.stringify(kept));

// The main screen in each theme, once the thumbnails are drawn.
const shots = {};
const backgrounds = {};
for (const theme of ["light", "dark"]) {
  check((await app.setTheme(theme)) === true, "theme stored: " + theme);
  check(document.documentElement.dataset.theme === theme, "theme applied: " + theme);
  check((await app.idle()) === true, "thumbnails drawn in time (" + theme + ")");
  // Every card shows its drawn page, not the placeholder.
  for (const card of document.querySelectorAll("#pages li.page")) {
    const img = card.querySelector(".thumb > img");
    check(img && img.complete && img.naturalWidth > 0,
      `thumbnail of page ${Number(card.dataset.pos) + 1} (${card.querySelector(".src")?.textContent}) ` +
        `not drawn (${theme}): ${card.querySelector(".thumb")?.textContent || "no image"}`);
  }
  backgrounds[theme] = getComputedStyle(document.body).backgroundColor;
  await sleep(200); // let the style change reach the screen
  shots[theme] = await api.selftest_snapshot("workbench-" + theme);
}
check(backgrounds.light !== backgrounds.dark, "themes look different: " + JSON.stringify(backgrounds));

// A page duplicated and a blank page inserted, then the result read back.
app.show(mergedId);
app.duplicate(0);
app.insertBlank(2);
check(describe() === "fixture-A.pdf#0@0,fixture-A.pdf#0@0,#-1@0,fixture-A.pdf#1@90,fixture-A.pdf#2@0,fixture-B.pdf#0@0",
  "duplicated and blank pages: " + describe());
checkCards("after a duplicate and a blank page");
// Moves both ways, a selection, a deletion in the middle, and undo of each.
const before = cardsWanted();
app.move(0, 4);
checkCards("after a move forward");
app.move(4, 1);
checkCards("after a move back");
app.select([1, 3]);
checkCards("after a selection");
app.remove(2);
checkCards("after a deletion in the middle");
app.undo();
app.undo();
app.undo();
app.select([]);
checkCards("after undoing");
check(cardsWanted() === before, "undo brings the pages back: " + cardsWanted());
// Redo from the keyboard (Ctrl+Shift+Z, Ctrl+Y) on the focused card, and
// every edit said in the live status line.
{
  const live = () => document.getElementById("status-live").textContent;
  const press = (key, mods = {}) =>
    document.activeElement.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true, ...mods }));
  document.querySelector('#pages li.page[tabindex="0"]')?.focus();
  check(document.activeElement?.classList.contains("page"), "a card has the focus");
  check(!document.getElementById("btn-redo").disabled, "the redo button is on after undo");
  press("Z", { ctrlKey: true, shiftKey: true });
  check(live() === app.text("redone"), "Ctrl+Shift+Z redoes and says so: " + live());
  document.getElementById("btn-dismiss").click();
  press("y", { ctrlKey: true });
  check(live() === app.text("redone"), "Ctrl+Y redoes the next edit: " + live());
  press("z", { ctrlKey: true });
  check(live() === app.text("undone"), "Ctrl+Z undoes and says so: " + live());
  press("z", { ctrlKey: true });
  check(cardsWanted() === before, "undone again: " + cardsWanted());
  document.getElementById("btn-redo").click();
  check(live() === app.text("redone"), "the redo button redoes");
  app.undo();
  const said = [
    [() => app.rotate(0), "rotatedPages", { n: 1 }],
    [() => app.duplicate(1), "duplicatedPages", { n: 1 }],
    [() => app.insertBlank(0), "blankInserted", { n: 1 }],
    [() => app.remove(0), "deletedPages", { n: 1 }],
  ];
  for (const [edit, text, vars] of said) {
    edit();
    check(live() === app.text(text, vars), `${text} said: ${live()}`);
  }
  for (let i = 0; i < said.length; i++) app.undo();
  check(cardsWanted() === before, "the edits said are undone: " + cardsWanted());
  check(document.getElementById("btn-redo").disabled === false, "what was undone can be redone");
}
// From the keyboard alone, through the real key path: the focus goes on to
// the next sensible control after Delete, Select none and the archive
// panel's Escape, and Ctrl+Z / Ctrl+Y work there.
{
  const play = (steps) => api.selftest_input(JSON.stringify(steps));
  const KEY = { enter: 36, space: 49, escape: 53, right: 124 };
  const key = (code) => play([{ t: "key", code }]);
  const live = () => document.getElementById("status-live").textContent;
  const focusedCard = () => (document.activeElement?.classList.contains("page") ? document.activeElement : null);
  app.select([]);
  document.querySelector('#pages li.page[tabindex="0"]')?.focus();
  await key(KEY.right);
  await key(KEY.right);
  await key(KEY.space);
  check(focusedCard()?.dataset.pos === "2" && pageList()[2]?.selected, "arrows and Space select the third page");
  document.getElementById("btn-delete").focus();
  await key(KEY.enter);
  check(cardsWanted() !== before && live() === app.text("deletedPages", { n: 1 }), "Enter on Delete deletes: " + live());
  check(focusedCard()?.dataset.pos === "2", "after Delete the focus is on the card where the page was: " + document.activeElement?.outerHTML.slice(0, 80));
  await play([{ t: "key", chars: "z", cmd: true }]);
  check(cardsWanted() === before && live() === app.text("undone"), "Ctrl+Z on the grid undoes: " + live());
  await play([{ t: "key", chars: "y", cmd: true }]);
  check(cardsWanted() !== before && live() === app.text("redone"), "Ctrl+Y on the grid redoes: " + live());
  await play([{ t: "key", chars: "z", cmd: true }]);
  app.select([0, 1]);
  document.getElementById("btn-select-none").focus();
  await key(KEY.enter);
  check(!pageList().some((p) => p.selected) && focusedCard(), "after Select none the focus is on a card: " + document.activeElement?.id);
  if (app.state().native) {
    app.toggleArchive(true);
    await until(() => !app.state().archive.open || !document.getElementById("archive-panel").hidden, "the archive panel");
    check(document.getElementById("archive-panel").contains(document.activeElement), "the open archive panel has the focus");
    await key(KEY.escape);
    check(document.getElementById("archive-panel").hidden && document.activeElement?.id === "btn-archive",
      "Escape closes the archive panel, the focus back on its button: " + document.activeElement?.id);
  }
}
check((await app.idle()) === true, "thumbnails of the new pages drawn");
const blankImg = document.querySelector('#pages li.page[data-pos="2"] .thumb > img');
check(blankImg && blankImg.naturalWidth > 0, "the blank page shows a thumbnail");
// The large view of a page, fitted and then zoomed to twice the size.
const fitted = await app.view(0, 1);
const viewImg = document.getElementById("page-view-img");
check(document.getElementById("page-view").open && fitted?.width > 150, "page view open and drawn: " + JSON.stringify(fitted));
check(/Page 1 of 6/.test(document.getElementById("page-view-title").textContent), "page view title");
const zoomed = await app.view(0, 2);
check(Math.abs(zoomed.width - 2 * fitted.width) <= 2 && viewImg.naturalWidth === zoomed.width,
  `zoom 2 draws twice as wide: ${fitted.width} then ${zoomed.width} (${viewImg.naturalWidth})`);
await api.selftest_log(`page view ${fitted.width}x${fitted.height} then ${zoomed.width}x${zoomed.height}`);
// Keys and buttons of the view: the next page, zoom out a step, back to fit, the page before.
const pageView = document.getElementById("page-view");
const viewKey = (key) => pageView.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true }));
const viewTitle = () => document.getElementById("page-view-title").textContent;
const zoomText = () => document.getElementById("zoom-level").textContent;
// Zoomed, the page's area takes the focus and the arrows and Page Down
// scroll it (real keys); Ctrl+Page Down goes to the next page.
{
  const body = document.getElementById("page-view-body");
  body.focus();
  check(document.activeElement === body, "the zoomed page's area takes the focus");
  check(viewImg.alt === viewTitle(), "the large page is named: " + viewImg.alt);
  const play = (steps) => api.selftest_input(JSON.stringify(steps));
  await play([{ t: "key", code: 125 }, { t: "key", code: 121 }, { t: "key", code: 124 }]);
  check(body.scrollTop > 0, "Down and Page Down scroll the page: " + body.scrollTop);
  check(body.scrollWidth <= body.clientWidth || body.scrollLeft > 0, "Right scrolls across: " + body.scrollLeft);
  check(/Page 1 of 6/.test(viewTitle()), "scrolling stays on the page: " + viewTitle());
}
pageView.dispatchEvent(new KeyboardEvent("keydown", { key: "PageDown", ctrlKey: true, bubbles: true, cancelable: true }));
check(/Page 2 of 6/.test(viewTitle()), "Ctrl+Page Down shows the next page: " + viewTitle());
viewKey("-");
check(zoomText() === "150 %", "minus zooms out a step: " + zoomText());
viewKey("0");
check(zoomText() === "100 %", "0 fits the page again: " + zoomText());
document.getElementById("btn-view-prev").click();
check(/Page 1 of 6/.test(viewTitle()) && document.getElementById("btn-view-prev").disabled, "the previous page, the first: " + viewTitle());
app.closeView();
check(!document.getElementById("page-view").open, "page view closed");
const produced = await app.produce();
const [backId] = await app.open([{ name: "back.pdf", b64: produced }]);
check(app.state().docs.find((d) => d.id === backId)?.pageCount === 6, "the result has 6 pages");

await api.selftest_done(
  JSON.stringify({ ok: errors.length === 0, errors, saved, savedLocked, savedOwner, kept, shots, backgrounds }),
);
