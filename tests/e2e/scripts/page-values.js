// Message bodies of every kind through the real web view: strings arrive
// whole, numbers and missing values read as the commands always read them,
// and large values are converted at once or refused at once. Every promise
// settles; the runner checks the bytes on disk.
const api = window.pywebview.api;
const post = (body) => window.webkit.messageHandlers.quibra.postMessage(body);
const esito = async (p) => {
  try {
    return { ok: await p };
  } catch (e) {
    return { err: e.message };
  }
};
const b64 = (s) => btoa(s);

const a = await api.archive_begin("r.bin");
await api.save_chunk(a, b64("0123456789"));
await api.archive_finish(a);
const id = await api.save_begin("x.pdf");
const salvato = async (n) => {
  const p = await api.save_finish(await api.save_begin(n));
  return p.slice(p.lastIndexOf("/") + 1);
};
const prefs = async (t) => {
  await api.prefs_save(t);
  return api.prefs_load();
};
const profondo = (n) => (n ? [profondo(n - 1)] : "fondo");
const MiB = 1 << 20;

const casi = [
  // Strings whole: U+0000 kept, unpaired surrogates as U+FFFD.
  ["NUL in a file name", () => salvato("a\u0000b.pdf"), { ok: "a_b.pdf" }],
  ["NUL in a chunk", () => api.save_chunk(id, "QUJD\u0000!"), { err: "chunk" }],
  ["NUL in a command name", () => post({ name: "save_begin\u0000x", args: ["y.pdf"] }), { err: "unknown" }],
  ["NUL in the preferences", () => prefs("a\u0000b"), { ok: "a\u0000b" }],
  ["pair and lone low surrogate", () => prefs("\uD83D\uDE00\uDC00"), { ok: "\uD83D\uDE00\uFFFD" }],
  ["lone high surrogate at the end", () => prefs("x\uD800"), { ok: "x\uFFFD" }],
  ["lone surrogate in the preferences", () => prefs('{"a":"x\uD800y"}'), { ok: '{"a":"x\uFFFDy"}' }],
  // Numbers as integer arguments, as before.
  ["NaN offset", () => api.archive_read("r.bin", NaN, 2), { ok: b64("01") }],
  ["Infinity length", () => api.archive_read("r.bin", 8, Infinity), { ok: b64("89") }],
  ["-Infinity offset", () => api.archive_read("r.bin", -Infinity, 2), { ok: b64("01") }],
  ["Infinity offset", () => api.archive_read("r.bin", Infinity, 2), { ok: "" }],
  ["-0 offset", () => api.archive_read("r.bin", -0, 3), { ok: b64("012") }],
  ["fractions", () => api.archive_read("r.bin", 2.9, 2.9), { ok: b64("23") }],
  ["huge length", () => api.archive_read("r.bin", 0, 1e300), { ok: b64("0123456789") }],
  // A read gives at most 16 MiB, here of a sparse file of 1.6 GB: its Base64
  // text whole would be longer than any string of the page.
  ["1.6 GB asked for", async () => (await api.archive_read("grande.bin", 0, 1600000000)).length, { ok: 4 * Math.ceil((16 * MiB) / 3) }],
  ["null offset", () => api.archive_read("r.bin", null, 3), { ok: b64("012") }],
  ["undefined offset", () => api.archive_read("r.bin", undefined, 3), { ok: b64("012") }],
  ["hole as offset", () => post({ name: "archive_read", args: ["r.bin", , 3] }), { ok: b64("012") }],
  ["boolean and text lengths", () => api.archive_read("r.bin", 0, true), { ok: "" }],
  ["digits as a length", () => api.archive_read("r.bin", 0, "3"), { ok: "" }],
  ["number as a name", () => api.save_chunk(12, b64("x")), { err: "chunk" }],
  // Missing values and shapes.
  ["args undefined", () => post({ name: "prefs_load", args: undefined }), { ok: '{"a":"x\uFFFDy"}' }],
  ["name undefined", () => post({ name: undefined, args: [] }), { err: "bad message" }],
  ["only an undefined member", () => post({ x: undefined }), { err: "bad message" }],
  ["undefined body", () => post(undefined), { err: "bad message" }],
  ["null body", () => post(null), { err: "bad message" }],
  ["array body", () => post(["prefs_load"]), { err: "bad message" }],
  ["nesting deeper than read", () => post({ name: "prefs_load", args: [profondo(200)] }), { ok: '{"a":"x\uFFFDy"}' }],
  // Large values: whole in time linear in their text, or refused at once. A
  // typed array or an array given for a string reads as "", an empty chunk.
  ["1 MiB Uint8Array", () => api.save_chunk(id, new Uint8Array(MiB)), { ok: true }],
  ["ArrayBuffer", () => api.save_chunk(id, new ArrayBuffer(16 * MiB)), { ok: true }],
  // A body holds at most 10,000 values: the body, "name", "args", the id and
  // the array are five of them.
  ["values up to the budget", () => api.save_chunk(id, new Array(9995).fill(0)), { ok: true }],
  ["one value past the budget", () => api.save_chunk(id, new Array(9996).fill(0)), { err: "bad message" }],
  ["a million numbers", () => api.save_chunk(id, Array.from({ length: MiB }, (_, i) => i)), { err: "bad message" }],
  ["256 MiB Uint8Array", () => api.save_chunk(id, new Uint8Array(256 * MiB)), { ok: true }],
  ["typed array as the body", () => post(new Uint8Array(16)), { err: "bad message" }],
  ["array of 2^31 holes", () => api.save_chunk(id, new Array(2 ** 31)), { err: "bad message" }],
  ["8 MiB of Base64", () => api.save_chunk(id, "AAAA".repeat(2 * MiB)), { ok: true }],
  ["Base64 beyond the bound", () => api.save_chunk(id, "AAAA".repeat(16 * MiB + 1)), { err: "bad message" }],
  // Posted directly, without the page script: the host serializes the body.
  ["direct: lone surrogate", () => post({ name: "selftest_log", args: ["x\uD800y"] }), { ok: true }],
  ["direct: NUL in a chunk", () => post({ name: "save_chunk", args: [id, "QUJD\u0000!"] }), { err: "chunk" }],
  ["direct: NaN and Infinity", () => post({ name: "archive_read", args: ["r.bin", NaN, Infinity] }), { ok: b64("0123456789") }],
  ["direct: -Infinity length", () => post({ name: "archive_read", args: ["r.bin", 0, -Infinity] }), { ok: "" }],
  ["direct: undefined args", () => post({ name: "archive_read", args: undefined }), { ok: undefined }],
  ["direct: JSON text", () => post({ __quibraCorpo: '{"name":"archive_read","args":["r.bin",1,2]}' }), { ok: b64("12") }],
  ["direct: JSON text with a number too small", () => post({ __quibraCorpo: '{"name":"archive_read","args":["r.bin",1e-400,2]}' }), { ok: b64("01") }],
  ["direct: JSON text with a negative one", () => post({ __quibraCorpo: '{"name":"archive_read","args":["r.bin",-1e-400,2]}' }), { ok: b64("01") }],
  ["direct: a million numbers", () => post({ name: "save_chunk", args: [id, new Array(MiB).fill(0)] }), { err: "bad message" }],
  ["direct: 62 MiB JSON text of numbers", () => post({ __quibraCorpo: '{"name":"save_chunk","args":["x",[' + "0,".repeat(31 * MiB) + "0]]}" }), { err: "bad message" }],
  ["direct: JSON text not a string", () => post({ __quibraCorpo: 5, name: "prefs_load" }), { err: "bad message" }],
  ["direct: JSON text beyond the bound", () => post({ __quibraCorpo: " ".repeat(64 * MiB + 1) + "{}" }), { err: "bad message" }],
  ["direct: beyond the bound", () => post({ name: "save_chunk", args: [id, "AAAA".repeat(16 * MiB + 1)] }), { err: "bad message" }],
];

const errors = [];
const durate = {};
for (const [cosa, fai, atteso] of casi) {
  await api.selftest_log(cosa);  // where a hang stopped
  const t0 = performance.now();
  const r = await esito(fai());
  durate[cosa] = Math.round(performance.now() - t0);
  if (JSON.stringify(r) !== JSON.stringify(atteso)) errors.push(`${cosa}: ${JSON.stringify(r)}`);
}
// The save took what it was given whole: 8 MiB of Base64 is 6 MiB of zeros.
const fine = await api.save_finish(id);
if (!fine.endsWith("/x.pdf")) errors.push("save after the large values: " + fine);
await api.selftest_done(JSON.stringify({ ok: errors.length === 0, errors, durate }));
