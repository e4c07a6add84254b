// Files as they come (see workbench-files.sh): which open, what the page
// says about the others, and each opened one saved back.

// The host hands over the files after the load; the batch ends with a message.
// A real manual with a user password is among them when the machine has
// manuals: the page asks for it.
const dialog = document.getElementById("password-dialog");
let asked = 0;
for (let i = 0; i < 300 && app.state().message.kind !== "error"; i++) {
  if (dialog.open && !asked++) {
    check(/locked-manual\.pdf/.test(document.getElementById("password-text").textContent), "the dialog names the locked manual");
    document.getElementById("password-input").value = "geheim";
    document.getElementById("btn-password-ok").click();
  }
  await sleep(100);
}
const message = app.state().message;
const docs = app.state().docs;
await api.selftest_log("opened " + docs.map((d) => d.name + ":" + d.pageCount).join(" "));
await api.selftest_log("message " + message.text);
check(message.kind === "error", "the refused files are reported: " + JSON.stringify(message));
check(message.text.includes(app.text("damaged", { name: "cutoff.pdf" })), "cut-off file: " + message.text);
check(message.text.includes(app.text("notPdf", { name: "notes.pdf" })), "not a PDF: " + message.text);
check(!docs.some((d) => /^(cutoff|notes)\.pdf$/.test(d.name)), "refused files did not open");
check(asked === 0 || docs.some((d) => d.name === "locked-manual.pdf"), "the locked manual opened with its password");
const repaired = docs.find((d) => d.name === "repairable.pdf");
check(repaired?.pageCount === 3, "the damaged file opened with its 3 pages");

const saved = {};
for (const d of docs) {
  app.show(d.id);
  const r = await app.save();
  check(r.status === "saved", `${d.name} saved: ${JSON.stringify(r)}`);
  saved[d.name] = r.path;
}
// The repaired document split: every two pages, saved; before page 2, archived.
app.show(repaired?.id);
const split = await app.split({ every: 2 }, "save");
check(split.status === "saved" && split.parts?.length === 2, "split every 2 pages: " + JSON.stringify(split));
const splitKept = await app.split({ at: [1] }, "archive");
check(splitKept.status === "archived" && splitKept.parts?.length === 2, "split archived: " + JSON.stringify(splitKept));

// Files as the Open… chooser and a drop give them: read by the engine itself.
const fixture = await app.makeFixture(5, "F");
const fixtureBytes = Uint8Array.from(atob(fixture.b64), (c) => c.charCodeAt(0));
const [chosen] = await app.openFiles([new File([fixtureBytes], "chosen.pdf")]);
const chosenDoc = app.state().docs.find((d) => d.id === chosen);
check(chosenDoc?.pageCount === 5, "a chosen file opens with its pages: " + JSON.stringify(app.state().message));
const none = await app.openFiles([new File(["just some notes"], "notes.txt")]);
check(none.length === 0 && app.state().message.text.includes(app.text("notPdf", { name: "notes.txt" })), "a chosen non-PDF is refused");
// A long document: the cards of its first screen are built at once, in
// order, each telling its place among all 400; the others are not.
const [long] = await app.open([await app.makeFixture(400, "L")]);
const cards = [...document.querySelectorAll("#pages li.page")];
check(app.state().currentId === long && cards.length >= 12 && cards.length < 400, `the first cards of a long document built: ${cards.length}`);
check(cards.every((c, i) => c.getAttribute("aria-posinset") === String(i + 1) && c.getAttribute("aria-setsize") === "400"),
  "each card tells its place among all the pages");

// A batch the host hands over in parts is reported once, after its last:
// a file refused in an early part is still named at the end.
const part = await app.makeFixture(2, "P");
await window.quibraOpen([{ name: "notes-part.pdf", b64: btoa("just notes") }, { name: "part-a.pdf", b64: part.b64 }], true);
await window.quibraOpen([{ name: "part-b.pdf", b64: part.b64 }], false);
const partMessage = app.state().message;
check(partMessage.kind === "error" && partMessage.text.includes(app.text("notPdf", { name: "notes-part.pdf" })),
  "a batch in parts reports a refusal of its first part: " + JSON.stringify(partMessage));
check(["part-a.pdf", "part-b.pdf"].every((n) => app.state().docs.some((d) => d.name === n)), "both parts opened");

const r = chosenDoc ? (app.show(chosen), await app.save()) : null;
check(r?.status === "saved", "the chosen file saved: " + JSON.stringify(r));
saved["chosen.pdf"] = r?.path;

await api.selftest_done(JSON.stringify({ ok: errors.length === 0, errors, saved, message, split, splitKept }));
