// The tools for scans, images and properties (see workbench-tools.sh): what
// opens, what is refused, each tool from the test hook and its dialog from
// the keyboard, and the results saved for the shell to check.

// The host hands over the files after the load; the batch ends with a message.
for (let i = 0; i < 300 && app.state().docs.length < 5; i++) await sleep(100);
for (let i = 0; i < 50 && app.state().message.kind !== "error"; i++) await sleep(100);
const byName = (name) => app.state().docs.find((d) => d.name === name);
const message = app.state().message;
await api.selftest_log("opened " + app.state().docs.map((d) => d.name + ":" + d.pageCount).join(" "));
await api.selftest_log("message " + message.text);
check(message.kind === "error", "the refused images are reported: " + JSON.stringify(message));
check(message.text.includes(app.text("imageTruncated", { name: "cut.jpg" })), "a cut-off JPEG: " + message.text);
check(message.text.includes(app.text("imageTooLarge", { name: "huge.png" })), "a PNG past the bounds: " + message.text);
const photo = byName("photo.pdf");
const drawing = byName("drawing.pdf");
const manual = byName("manual.pdf");
const fronts = byName("fronts.pdf");
const backs = byName("backs.pdf");
check(photo?.pageCount === 1 && drawing?.pageCount === 1, "each image is a one-page document");
check(photo?.pages[0].srcName === "photo.jpg", "the page comes from the image file: " + photo?.pages[0].srcName);
check(manual && fronts && backs, "the PDFs opened");

const saved = {};
const save = async (key) => {
  const r = await app.save();
  check(r.status === "saved", `${key} saved: ${JSON.stringify(r)}`);
  saved[key] = r.path;
};

// Images merged with a PDF page like any other document.
const merged = app.merge([photo.id, drawing.id, fronts.id]);
check(app.state().docs.find((d) => d.id === merged)?.pageCount === 5, "images merged with a document");
app.remove([3, 4]);
await app.idle();
await save("images");

// Properties from the keyboard: Enter opens the Tools menu, End goes to its
// last item, Properties, and Enter opens the dialog on the title.
app.show(manual.id);
$("btn-tools").focus();
await api.selftest_input(JSON.stringify([{ t: "key", code: 36 }]));
for (let i = 0; i < 50 && $("tools-menu").hidden; i++) await sleep(50);
await api.selftest_input(JSON.stringify([{ t: "key", code: 119 }]));
check(document.activeElement === $("btn-properties"), "End in the Tools menu: Properties: " + document.activeElement?.id);
await api.selftest_input(JSON.stringify([{ t: "key", code: 36 }]));
for (let i = 0; i < 50 && !$("properties-dialog").open; i++) await sleep(50);
check($("properties-dialog").open, "the properties dialog opened from the keyboard");
check(document.activeElement === $("prop-title"), "the title field has the focus: " + document.activeElement?.id);
const shown = await app.properties();
check($("prop-title").value === shown.title, "the dialog shows the document's title");
$("properties-dialog").close();
const title = "Manuale “ASN.1” — Überblick ✓ 日本語";
check(app.setProperties({ title, author: "Zoë Brontë & Co", subject: "", keywords: "scans, bookmarks" }), "properties set");
check((await app.properties()).title === title, "the properties as set");
app.undo();
check((await app.properties()).title === shown.title, "undo takes the properties back");
app.redo();
check((await app.properties()).title === title, "redo sets them again");
await save("properties");

// Two passes of a scanner interleaved; pages reversed and back with undo.
const both = app.interleave(fronts.id, backs.id);
const order = () => app.state().docs.find((d) => d.id === both)?.pages.map((p) => `${p.srcName[0]}${p.index + 1}`).join(",");
check(order() === "f1,b3,f2,b2,f3,b1", "interleaved: " + order());
app.select([0, 1, 2, 3, 4, 5]);
check($("btn-reverse").getAttribute("aria-disabled") === "false", "Reverse is on with pages selected");
$("btn-tools").click();
$("btn-reverse").click();
check($("tools-menu").hidden, "the Tools menu closed once Reverse ran");
check(order() === "b1,f3,b2,f2,b3,f1", "reversed: " + order());
app.undo();
check(order() === "f1,b3,f2,b2,f3,b1", "reverse undone: " + order());
await save("interleaved");

// The manual split at its top-level bookmarks, into the archive.
app.show(manual.id);
const bookmarkParts = await app.bookmarkParts();
check(bookmarkParts.length >= 2, "the manual has parts at its bookmarks: " + JSON.stringify(bookmarkParts));
$("btn-tools").click();
$("btn-split").click();
for (let i = 0; i < 50 && !$("split-dialog").open; i++) await sleep(50);
check(!$("split-mode-bookmarks").disabled, "the split dialog offers the bookmarks");
$("split-dialog").close();
const split = await app.split({ bookmarks: true }, "archive");
check(split.status === "archived" && split.parts?.length === bookmarkParts.length, "split at bookmarks: " + JSON.stringify(split));

await api.selftest_done(JSON.stringify({ ok: errors.length === 0, errors, saved, title, bookmarkParts: split.parts ?? [], message }));
