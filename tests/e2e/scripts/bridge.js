// Drives every bridge command; the runner checks the files on disk.
const api = window.pywebview.api;
const errors = [];
const check = (cond, what) => { if (!cond) errors.push(what); };
const rejects = async (p) => { try { await p; return null; } catch (e) { return e.message; } };
const b64 = (s) => btoa(unescape(encodeURIComponent(s)));

// Chunked save into the self-test folder.
const id = await api.save_begin("report.pdf");
check(/^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$/.test(id), "save id " + id);
check((await api.save_chunk(id, b64("%PDF-"))) === true, "chunk 1");
check((await rejects(api.save_chunk(id, "bad chunk!"))) === "chunk", "bad chunk rejected");
check((await rejects(api.save_chunk(id.toLowerCase(), ""))) === "chunk", "lower-case id");
check((await api.save_chunk(id, b64("hello"))) === true, "chunk after a bad one");
const path = await api.save_finish(id);
check(path.endsWith("/dati-prova/salvati/report.pdf"), "saved path " + path);
check((await rejects(api.save_finish(id))) === "missing", "finish twice");
const id2 = await api.save_begin("report.pdf");
check((await api.save_finish(id2)).endsWith("/report (2).pdf"), "numbered save");
check((await api.save_finish(await api.save_begin("a/b:c?.pdf"))).endsWith("/a_b_c_.pdf"), "safe name");
check((await api.save_finish(await api.save_begin(" .. "))).endsWith("/documento.pdf"), "empty name");

// Archive round trip.
const info = await api.archive_info();
check(info.dir.includes("/dati-prova/archivio"), "archive dir " + info.dir);
check((await api.archive_list()).length === 0, "only hidden entries and folders at first");
for (let i = 0; i < 2; i++) {
  const a = await api.archive_begin("archived.pdf");
  await api.save_chunk(a, b64("01234"));
  await api.save_chunk(a, b64("56789"));
  check((await api.archive_finish(a)) === (i ? "archived (2).pdf" : "archived.pdf"), "archive name " + i);
}
const list = await api.archive_list();
check(list.length === 2, "two entries listed: " + JSON.stringify(list));
for (const e of list) {
  check(e.size === 10 && typeof e.mtime === "number" && e.mtime > 1.6e9, "entry " + JSON.stringify(e));
}
check((await api.archive_read("archived.pdf", 0, 3)) === b64("012"), "read start");
check((await api.archive_read("x/y/archived.pdf", 8, 100)) === b64("89"), "read tail through folders");
check((await api.archive_read("archived.pdf", 20, 5)) === "", "read past the end");
check((await api.archive_read("archived.pdf", -5, 2)) === b64("01"), "negative offset");
check((await api.archive_read(".hidden", 0, 5)) === undefined, "hidden not readable");
check((await api.archive_read("..", 0, 5)) === undefined, "dot-dot refused");
check((await api.archive_delete("archived.pdf")) === true, "delete");
check((await rejects(api.archive_delete(".hidden"))) === "missing", "hidden not deletable");
check(typeof (await rejects(api.archive_delete("gone.pdf"))) === "string", "missing file is a system error");
check((await api.archive_reveal()) === true, "reveal");

// Preferences and the theme refresh.
check((await api.prefs_load()) === undefined, "no preferences at first");
check((await api.prefs_save('{"n":5,"old":"x"}')) === true, "prefs_save");
check((await api.prefs_load()) === '{"n":5,"old":"x"}', "prefs_load returns the text");
check((await rejects(api.prefs_merge("[]"))) === "json", "array refused");
check((await rejects(api.prefs_merge("5"))) === "json", "bare value refused");
check((await api.prefs_merge('{"quibra-theme":"dark","a/b":"x/y","z":"è","old":null,"m":7}')) === true, "merge");
const isDark = () => matchMedia("(prefers-color-scheme: dark)").matches;
for (let i = 0; i < 20 && !isDark(); i++) await new Promise((r) => setTimeout(r, 100));
check(isDark(), "the theme follows the preferences at once");

// Links, logging, snapshots, dispatch errors.
check((await api.open_url("https://example.com/")) === true, "open_url unknown key");
check((await api.open_url()) === true, "open_url no args");
check((await api.selftest_log("one")) === true && (await api.selftest_log("two")) === true, "log");
await new Promise((r) => setTimeout(r, 300));
const shot = await api.selftest_snapshot("step/1");
check(shot.endsWith("/run/step_1.png"), "snapshot path " + shot);
const post = (body) => rejects(window.webkit.messageHandlers.quibra.postMessage(body));
check((await post("x")) === "bad message", "string body");
check((await post({})) === "bad message", "empty object");
check((await post({ name: 5 })) === "bad message", "name not a string");
check((await post({ name: "Save_Begin" })) === "unknown", "case matters");
check((await rejects(api.selftest_input("not json"))) === "no", "input not json");
check((await rejects(api.selftest_input("[1]"))) === "no", "input not objects");

await api.selftest_done(JSON.stringify({ ok: errors.length === 0, errors }));
