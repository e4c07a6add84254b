// The Edit menu's Undo, Redo and Select All act on the pages: the runner
// activates the menu's actions (over the session bus, as the menu does) at
// each step this script logs, and the script checks what they did. In the
// name field they are the field's own text editing again.
const api = window.pywebview.api;
const errors = [];
const check = (cond, what) => { if (!cond) errors.push(what); };
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const log = (line) => api.selftest_log(line);
const until = async (cond, what, tries = 200) => {
  for (let i = 0; i < tries && !cond(); i++) await sleep(50);
  check(cond(), "timed out: " + what);
};

for (let i = 0; i < 200 && !window.quibraApp; i++) await sleep(50);
const app = window.quibraApp;
await app.ready();
await app.open([await app.makeFixture(3, "E")]);
await until(() => app.state().docs.length === 1, "the fixture opens");
const pages = () => app.state().docs[0].pages;
app.rotate(1, 90);
check(pages()[1].rotation === 90, "the page turned");
document.getElementById("pages")?.focus();

await log("undo");
await until(() => pages()[1].rotation === 0, "Edit ▸ Undo turns the page back");
await log("redo");
await until(() => pages()[1].rotation === 90, "Edit ▸ Redo turns it again");
await log("select-all");
await until(() => pages().every((p) => p.selected), "Edit ▸ Select All selects every page");

// In a text field the menu edits the text, not the pages.
const field = document.createElement("input");
field.value = "text";
document.body.append(field);
field.focus();
app.select([]);
await log("field");
await until(() => field.selectionStart === 0 && field.selectionEnd === 4, "Select All in a text field selects its text");
check(pages().every((p) => !p.selected), "Select All in a text field leaves the pages alone");
check(pages()[1].rotation === 90, "nothing else changed");
field.remove();

await api.selftest_done(JSON.stringify({ ok: errors.length === 0, errors }));
