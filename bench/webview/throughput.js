// Throughput benchmark run in the real app's page (self-test mode).
//
// save: a 256 MiB document of random bytes is sent in 4 MiB chunks, each its
// own Base64 text, with save_chunk; the floor is the same text sent to a
// command name the host does not know, which crosses the same channel (the
// message is decoded into the host's values) and is answered "unknown".
// Encoding happens before each pair of calls and is timed apart: the ratio
// compares bridge calls only. The two calls of a pair carry the very same
// string and alternate their order, so drift and garbage collection fall on
// both alike.
//
// read: archive_read of the archived document in 4 MiB slices. No command
// echoes, so the floor is prefs_load of a preferences file whose text is as
// long as one slice's Base64 reply: a small request, one file read on the
// host and a reply string of the same size, without the Base64 encoding.
//
// The runner takes memory figures between the marks below: the page logs
// "mark NAME" and waits until the runner puts "ack-NAME" into the archive.
const api = window.pywebview.api;
// The floor's message travels as the page script sends every call: the body
// as JSON text under the bridge's key.
const post = (body) => window.webkit.messageHandlers.quibra.postMessage({ __quibraCorpo: JSON.stringify(body) });
const now = () => performance.now();
const MiB = 1 << 20;
const CHUNK = 4 * MiB;
const TOTAL = 256 * MiB;
const N = TOTAL / CHUNK;
const out = { chunk: CHUNK, total: TOTAL, rounds: N, errors: [] };
const check = (cond, what) => {
  if (!cond && out.errors.length < 20) out.errors.push(what);
};
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const mark = async (what) => {
  await api.selftest_log("mark " + what);
  const t0 = now();
  while (now() - t0 < 30000) {
    if ((await api.archive_read("ack-" + what, 0, 1)) !== undefined) return;
    await sleep(10);
  }
  check(false, "runner never answered " + what);
};

const enc = (u8) => {
  if (u8.toBase64) return u8.toBase64();
  let s = "";
  for (let i = 0; i < u8.length; i += 0x8000) s += String.fromCharCode.apply(null, u8.subarray(i, i + 0x8000));
  return btoa(s);
};
const dec = (s) => {
  if (Uint8Array.fromBase64) return Uint8Array.fromBase64(s);
  const b = atob(s);
  const u = new Uint8Array(b.length);
  for (let i = 0; i < b.length; i++) u[i] = b.charCodeAt(i);
  return u;
};
const same = (a, b) => {
  if (a.length !== b.length) return false;
  const x = new Uint32Array(a.buffer, a.byteOffset, a.length >> 2);
  const y = new Uint32Array(b.buffer, b.byteOffset, b.length >> 2);
  for (let i = 0; i < x.length; i++) if (x[i] !== y[i]) return false;
  for (let i = x.length << 2; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
};
const hex = (buf) => [...new Uint8Array(buf)].map((b) => b.toString(16).padStart(2, "0")).join("");
const slice = (i) => doc.subarray(i * CHUNK, (i + 1) * CHUNK);
// Runs a and b in alternating order; each adds its own duration.
const pair = async (i, a, b) => {
  if (i % 2) {
    await b();
    await a();
  } else {
    await a();
    await b();
  }
};

out.native_base64 = !!Uint8Array.prototype.toBase64;
// The bridge is measured with the app at rest: the workbench's PDF engine
// warms up in a worker for about a second after launch.
for (let i = 0; i < 200 && !window.quibraApp; i++) await sleep(50);
await window.quibraApp?.engineReady?.();
let t = now();
const doc = new Uint8Array(TOTAL);
for (let i = 0; i < TOTAL; i += 65536) crypto.getRandomValues(doc.subarray(i, i + 65536));
out.generate_ms = now() - t;
out.sha256 = hex(await crypto.subtle.digest("SHA-256", doc));

// Warm-up: the first big messages pay for first-time allocation on both sides.
{
  const w = await api.save_begin("warmup.bin");
  for (let i = 0; i < 2; i++) {
    const c = enc(slice(i));
    await post({ name: "nope", args: [w, c] }).catch(() => {});
    await api.save_chunk(w, c);
  }
  await api.save_finish(w);
}
// One round trip with no payload: the fixed cost of a message.
{
  const k = 64;
  t = now();
  for (let i = 0; i < k; i++) await post({ name: "nope", args: [] }).catch(() => {});
  out.empty_roundtrip_ms = (now() - t) / k;
}

await mark("save-begin");
const id = await api.archive_begin("bench.bin");
let tEnc = 0;
let tSave = 0;
let tFloor = 0;
const tAll = now();
for (let i = 0; i < N; i++) {
  t = now();
  const c = enc(slice(i));
  tEnc += now() - t;
  await pair(
    i,
    async () => {
      const s = now();
      const r = await api.save_chunk(id, c);
      tSave += now() - s;
      check(r === true, "save_chunk " + i + " answered " + r);
    },
    async () => {
      const s = now();
      let e = null;
      try {
        await post({ name: "nope", args: [id, c] });
      } catch (x) {
        e = x.message;
      }
      tFloor += now() - s;
      check(e === "unknown", "floor " + i + " answered " + e);
    },
  );
}
out.save_loop_wall_ms = now() - tAll;
t = now();
const name = await api.archive_finish(id);
out.archive_finish_ms = now() - t;
check(name === "bench.bin", "archived as " + name);
out.encode_ms = tEnc;
out.save_chunk_ms = tSave;
out.save_floor_ms = tFloor;
await mark("save-end");

// The floor of the read: a preferences file as long as one slice's reply.
const reply = enc(slice(0));
const floorText = '"' + reply.slice(0, reply.length - 2) + '"';
await api.prefs_save(floorText);
const back = await api.prefs_load();
check(back === floorText, "preferences floor text came back changed");
out.reply_chars = reply.length;
let tRead = 0;
let tFloorR = 0;
for (let i = 0; i < N; i++) {
  let got = null;
  await pair(
    i,
    async () => {
      const s = now();
      got = await api.archive_read(name, i * CHUNK, CHUNK);
      tRead += now() - s;
    },
    async () => {
      const s = now();
      const r = await api.prefs_load();
      tFloorR += now() - s;
      check(r.length === floorText.length, "prefs_load " + i + " length " + r.length);
    },
  );
  check(typeof got === "string" && same(dec(got), slice(i)), "archive_read slice " + i + " differs");
}
out.archive_read_ms = tRead;
out.read_floor_ms = tFloorR;
await api.prefs_save("{}");
await mark("read-end");

await api.selftest_done(JSON.stringify(out));
