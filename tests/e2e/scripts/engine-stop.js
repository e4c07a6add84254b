// A file that stops the engine costs only itself (see engine-stop.sh): two
// sound documents are opened and edited, then bomb.pdf (its content inflates
// past the engine's memory) is opened from the archive while a save runs.
const log = (text) => api.selftest_log(text);

await app.engineReady();

// Opens an archived file, answering its password dialog.
async function openArchived(name, password) {
  const dialog = document.getElementById("password-dialog");
  const opening = app.archiveOpen(name);
  let done = false;
  opening.finally(() => (done = true));
  while (!done) {
    if (password && dialog.open) {
      document.getElementById("password-input").value = password;
      document.getElementById("btn-password-ok").click();
    }
    await sleep(50);
  }
  return opening;
}
const docState = (id) => app.state().docs.find((d) => d.id === id);
async function waitFor(cond, ms) {
  for (const t0 = Date.now(); Date.now() - t0 < ms; await sleep(100)) if (cond()) return true;
  return cond();
}
const pagesOf = (id) => JSON.stringify(docState(id)?.pages);

// The sound documents: a fixture with bookmarks and links, its pages turned,
// moved and selected; a copy with a user password, one page turned.
const [a] = await app.open([await app.makeFixture(3, "A", { outline: true, links: true })]);
app.rotate(1, 90);
app.move(2, 0);
app.select([1, 2]);
const locked = await openArchived("locked.pdf", "geheim");
check(locked, "the locked document opened: " + app.state().message.text);
app.rotate(0, 180);
app.show(a);
await app.idle();
const before = { a: pagesOf(a), locked: pagesOf(locked), current: app.state().currentId };

// The file that stops the engine (drawing its page does), and a save of
// fixture-A asked for while the engine is on that page. The message comes
// once the others are open again.
await log("opening bomb.pdf");
const bombId = await app.archiveOpen("bomb.pdf");
check(bombId, "bomb.pdf opens: its page is what stops the engine");
app.show(a);
const failed = await app.save();
check(failed.status === "error" && failed.error === app.text("jobEngineLost"), "the save under way failed plainly: " + JSON.stringify(failed));
const stoppedBy = app.text("engineStoppedBy", { name: "bomb.pdf" });
check(await waitFor(() => !docState(bombId) && app.state().message.text.startsWith(stoppedBy), 120000), "the engine stopped on bomb.pdf: " + app.state().message.text);
await log("stopped: " + app.state().message.text);
const after = app.state();
check(after.docs.length === 2, "the two sound documents are open: " + after.docs.map((d) => d.name));
check(pagesOf(a) === before.a, "fixture-A keeps its pages, rotations, order and selection: " + pagesOf(a));
check(pagesOf(locked) === before.locked, "locked.pdf keeps its pages: " + pagesOf(locked));
check(after.currentId === before.current, "the document shown before stays shown");
check(after.message.kind === "error", "the message is an error");
check(after.message.text.includes(app.text("engineReopened")), "the message says the others are open again: " + after.message.text);
check(after.message.text.includes(app.text("engineJobUndone")), "the message says the save was not made: " + after.message.text);

// Drawn again, saved whole, the undo history kept.
check(await app.idle(30000), "the thumbnails are drawn again");
const imgs = [...document.querySelectorAll("#pages li.page .thumb > img")];
check(imgs.length === 3 && imgs.every((img) => img.naturalWidth > 0), `thumbnails shown: ${imgs.length}`);
const saved = await app.save();
check(saved.status === "saved", "fixture-A saved after the stop: " + JSON.stringify(saved));
app.show(locked);
const savedLocked = await app.save();
check(savedLocked.status === "saved", "locked.pdf saved after the stop: " + JSON.stringify(savedLocked));
app.show(a);
app.undo();
check(docState(a)?.pages.map((p) => p.index).join() === "0,1,2", "undo still takes the move back: " + pagesOf(a));

// Twice stopped, then refused without being tried.
await log("opening bomb.pdf again");
const again = await app.archiveOpen("bomb.pdf");
check(await waitFor(() => !docState(again) && app.state().message.text.startsWith(stoppedBy), 120000), "named again: " + app.state().message.text);
check(app.state().docs.length === 2, "still two documents open");
check((await app.archiveOpen("bomb.pdf")) === null, "bomb.pdf is not opened a third time");
const refused = app.text("engineRefused", { name: "bomb.pdf" });
check(app.state().message.text === refused, "refused without trying: " + app.state().message.text);
check(pagesOf(locked) === before.locked, "locked.pdf still as it was");

await api.selftest_done(JSON.stringify({ ok: errors.length === 0, errors, saved, savedLocked, failed }));
