// axe-core (prepended by workbench-a11y.sh) over every state of the
// workbench, in both themes: empty, a document open, a selection, the Tools
// menu open, the large view zoomed and cropping, the find bar, a dialog open,
// the archive open. Any violation fails. The Tools menu is walked with the
// keyboard once.
if (!window.axe) throw new Error("axe-core is not loaded");
await app.engineReady();
// The page lays out its document view unseen once the engine is ready; the
// empty screen is left as it was.
await sleep(300);
check($("doc-view").hidden && !$("empty-state").hidden, "the empty screen is shown");
check(!$("pages").children.length && !$("doc-list").children.length, "no card nor document entry left behind");
check(!$("doc-name").value && !$("doc-info").textContent && !$("doc-title").textContent, "the document's head is empty");

const found = {};
const play = (steps) => api.selftest_input(JSON.stringify(steps));
const key = (code) => ({ t: "key", code });
const [RETURN, TAB, SPACE, ESCAPE, HOME, END, DOWN, UP] = [36, 48, 49, 53, 115, 119, 125, 126];
const menuOpen = () => !$("tools-menu").hidden && $("btn-tools").getAttribute("aria-expanded") === "true";
const focused = () => document.activeElement?.id || document.activeElement?.tagName;
// A tool run from its menu, as a click on its item does.
async function fromMenu(id) {
  $("btn-tools").click();
  check(menuOpen(), `the Tools menu opens for ${id}`);
  $(id).click();
  check(!menuOpen(), `the Tools menu closes once ${id} ran`);
}

// The Tools menu from the keyboard: the items that cannot run are passed
// over, Home and End, first letters, Escape and Tab close it, Enter and
// Space open it and run an item.
async function walkMenu() {
  app.select([0]);
  const items = [...document.querySelectorAll('#tools-menu [role="menuitem"]')];
  const on = items.filter((i) => i.getAttribute("aria-disabled") !== "true");
  check($("btn-reverse").getAttribute("aria-disabled") === "true", "Reverse is off with one page selected");
  check(on.length >= 6 && on.length < items.length, "some items on, some off: " + on.map((i) => i.id));
  $("btn-tools").focus();
  await play([key(DOWN)]);
  check(menuOpen(), "Down opens the menu");
  check(document.activeElement === on[0], "Down opens it on its first item: " + focused());
  await play([key(DOWN), key(DOWN), key(DOWN)]);
  check(document.activeElement === on[3], "Down goes over the items that are off: " + focused());
  await play([key(END)]);
  check(document.activeElement === on.at(-1), "End: the last item: " + focused());
  await play([key(DOWN)]);
  check(document.activeElement === on[0], "Down from the last item: the first: " + focused());
  await play([key(UP)]);
  check(document.activeElement === on.at(-1), "Up from the first item: the last: " + focused());
  await play([key(HOME)]);
  check(document.activeElement === on[0], "Home: the first item: " + focused());
  // The first letter of Split's name goes to the first item after this one
  // that starts with it.
  const letter = app.text("split")[0].toLowerCase();
  const want = on.slice(1).concat(on.slice(0, 1)).find((i) => i.textContent.trim().toLowerCase().startsWith(letter));
  await play([{ t: "text", s: letter }]);
  check(document.activeElement === want, `typing "${letter}" goes to ${want?.id}: ${focused()}`);
  await play([key(ESCAPE)]);
  check(!menuOpen(), "Escape closes the menu");
  check(document.activeElement === $("btn-tools"), "Escape gives the button the focus back: " + focused());
  await play([key(RETURN)]);
  for (let i = 0; i < 50 && !menuOpen(); i++) await sleep(50);
  check(menuOpen() && document.activeElement === on[0], "Enter on the button opens the menu: " + focused());
  await play([key(TAB)]);
  check(!menuOpen(), "Tab closes the menu");
  check(!$("tools-menu").contains(document.activeElement) && document.activeElement !== $("btn-tools"),
    "Tab goes on past the button: " + focused());
  // Space opens it and runs Duplicate, which adds a page.
  const before = app.state().docs.find((d) => d.id === app.state().currentId).pageCount;
  $("btn-tools").focus();
  await play([key(SPACE)]);
  for (let i = 0; i < 50 && !menuOpen(); i++) await sleep(50);
  check(menuOpen(), "Space on the button opens the menu");
  $("btn-duplicate").focus();
  await play([key(SPACE)]);
  const after = app.state().docs.find((d) => d.id === app.state().currentId).pageCount;
  check(after === before + 1, `Space on Duplicate duplicated the page: ${before} -> ${after}`);
  check(!menuOpen() && document.activeElement === $("btn-tools"), "the menu closed on the button: " + focused());
  app.undo();
  // An item that is off does nothing, clicked or not; a press elsewhere closes.
  const order = JSON.stringify(app.state().docs.find((d) => d.id === app.state().currentId).pages.map((p) => p.index));
  $("btn-tools").click();
  $("btn-reverse").click();
  check(menuOpen(), "a click on an item that is off leaves the menu open");
  check(JSON.stringify(app.state().docs.find((d) => d.id === app.state().currentId).pages.map((p) => p.index)) === order,
    "an item that is off does nothing");
  $("pages").dispatchEvent(new PointerEvent("pointerdown", { bubbles: true }));
  check(!menuOpen(), "a press outside the menu closes it");
  // Ctrl+F still opens the find bar with the tool in the menu.
  $("btn-tools").focus();
  await play([{ t: "key", code: 0, chars: "f", cmd: true }]);
  check(!$("find-bar").hidden && document.activeElement === $("find-input"), "Ctrl+F opens the find bar: " + focused());
  $("btn-find-close").click();
}
async function audit(state) {
  // Colours settle after a theme change before they are judged.
  await sleep(150);
  const r = await window.axe.run(document, { resultTypes: ["violations"] });
  found[state] = r.violations.map((v) => ({
    id: v.id,
    impact: v.impact,
    nodes: v.nodes.slice(0, 3).map((n) => `${n.target.join(" ")}: ${n.failureSummary}`.slice(0, 300)),
  }));
  for (const v of found[state]) errors.push(`${state}: ${v.id} (${v.impact}) ${v.nodes.join(" | ")}`);
  await api.selftest_log(`${state}: ${found[state].length} violations`);
}

for (const theme of ["light", "dark"]) {
  await app.setTheme(theme);
  for (const id of app.state().docs.map((d) => d.id)) app.close(id);
  await audit(`${theme} empty`);
  const files = [await app.makeFixture(4, "A"), await app.makeFixture(2, "B")];
  await app.open(files);
  check(app.state().docs.length === 2, "two documents open");
  await app.idle();
  await audit(`${theme} document open`);
  app.select([0, 2]);
  document.querySelector('#pages li.page[tabindex="0"]')?.focus();
  await audit(`${theme} selection`);
  app.rotate(1);
  await audit(`${theme} after an edit`);
  app.select([0]);
  $("btn-tools").click();
  check(menuOpen() && document.activeElement?.getAttribute("role") === "menuitem", "the Tools menu opened on an item");
  await audit(`${theme} tools menu open`);
  if (theme === "light") await api.selftest_snapshot("tools-menu-" + theme);
  await play([key(ESCAPE)]);
  if (theme === "light") {
    await walkMenu();
    // Save… and Keep in archive from the keyboard: the button the focus was
    // on is off while its job runs, and takes the focus back when it ends.
    for (const id of app.state().native ? ["btn-save", "btn-keep"] : ["btn-save"]) {
      const button = document.getElementById(id);
      const before = app.state().message.text;
      button.focus();
      await play([{ t: "key", code: 36 }]);
      for (let i = 0; i < 200 && (app.state().busy || app.state().message.text === before); i++) await sleep(50);
      await sleep(100);
      check(app.state().message.kind === "success", `${id} from the keyboard: ${app.state().message.text}`);
      check(document.activeElement === button, `${id} has the focus back after its job: ${document.activeElement?.id}`);
    }
  }
  await app.view(0, 2);
  document.getElementById("page-view-body").focus();
  await audit(`${theme} large view zoomed`);
  // The large view's crop mode, a box drawn and one refused.
  document.getElementById("btn-view-crop").click();
  app.viewCrop({ left: 0.5, top: 0.5, right: 0.5, bottom: 0.5 });
  check(!document.getElementById("view-crop-error").hidden, "a box of nothing is refused in the view");
  await audit(`${theme} large view cropping`);
  app.closeView();
  // The find bar with pages found and marked.
  const found = await app.find("b 1");
  check(found?.pages === 1, "find: " + JSON.stringify(found));
  await audit(`${theme} find bar`);
  // Said in the bar's own live region, whether or not a job holds the status line.
  check($("find-said").textContent.includes("b 1"),
    `the find bar says what it found: "${$("find-said").textContent}"`);
  document.getElementById("btn-find-close").click();
  // The crop dialog with an error, and the export dialog.
  app.select([0, 1]);
  await fromMenu("btn-crop");
  check(document.getElementById("crop-dialog").open, "the crop dialog opened");
  document.getElementById("crop-top").value = "-3";
  document.getElementById("btn-crop-apply").click();
  check(!document.getElementById("crop-error").hidden, "a wrong margin is said in the dialog");
  await audit(`${theme} crop dialog`);
  document.getElementById("crop-dialog").close();
  await fromMenu("btn-export");
  check(document.getElementById("export-dialog").open, "the export dialog opened");
  await audit(`${theme} export dialog`);
  document.getElementById("export-dialog").close();
  document.getElementById("btn-merge").click();
  check(document.getElementById("merge-dialog").open, "the merge dialog opened");
  await audit(`${theme} merge dialog`);
  document.getElementById("merge-dialog").close();
  document.getElementById("btn-settings").click();
  await audit(`${theme} settings dialog`);
  document.getElementById("settings-dialog").close();
  await fromMenu("btn-split");
  // It opens once the document's bookmarks are read.
  for (let i = 0; i < 50 && !document.getElementById("split-dialog").open; i++) await sleep(50);
  await audit(`${theme} split dialog`);
  document.getElementById("split-dialog").close();
  // The tools' dialogs: properties, interleave (with its error shown), and
  // the split dialog on a document with bookmarks.
  await fromMenu("btn-properties");
  for (let i = 0; i < 50 && !document.getElementById("properties-dialog").open; i++) await sleep(50);
  check(document.getElementById("properties-dialog").open, "the properties dialog opened");
  await audit(`${theme} properties dialog`);
  document.getElementById("properties-dialog").close();
  await fromMenu("btn-interleave");
  check(document.getElementById("interleave-dialog").open, "the interleave dialog opened");
  await audit(`${theme} interleave dialog`);
  const backs = document.getElementById("interleave-backs");
  backs.value = document.getElementById("interleave-fronts").value;
  backs.dispatchEvent(new Event("change"));
  check(!document.getElementById("interleave-error").hidden, "the same document twice is said");
  await audit(`${theme} interleave dialog, same document twice`);
  document.getElementById("interleave-dialog").close();
  const [marked] = await app.open([await app.makeFixture(4, "C", { outline: true })]);
  await fromMenu("btn-split");
  for (let i = 0; i < 50 && !document.getElementById("split-dialog").open; i++) await sleep(50);
  document.getElementById("split-mode-bookmarks").click();
  await audit(`${theme} split dialog at bookmarks`);
  document.getElementById("split-dialog").close();
  app.close(marked);
  // The password and confirmation dialogs as they are laid out (the
  // confirmation with a title, as the page always gives it one).
  document.getElementById("confirm-title").textContent = app.text("confirmReloadTitle");
  for (const id of ["password-dialog", "confirm-dialog"]) {
    document.getElementById(id).showModal();
    await audit(`${theme} ${id}`);
    document.getElementById(id).close();
  }
  if (app.state().native) {
    app.toggleArchive(true);
    await app.archiveList();
    await audit(`${theme} archive open`);
    app.toggleArchive(false);
  }
  // An error in the status line.
  await app.open([{ name: "notes.pdf", b64: btoa("just text") }]);
  await audit(`${theme} error shown`);
}

await api.selftest_done(JSON.stringify({ ok: errors.length === 0, errors, found }));
