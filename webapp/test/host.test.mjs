// Handing a document to the host: the chunks it receives join into the
// document, each is at most CHUNK_BYTES.
import { test } from "node:test";
import assert from "node:assert/strict";

const calls = [];
let ids = 0;
let refuse = null; // an id whose chunks the host refuses
globalThis.window = {
  pywebview: {
    api: {
      save_begin: async (name) => (calls.push(["begin", name]), `id-${++ids}`),
      archive_begin: async (name) => (calls.push(["archive begin", name]), `id-${++ids}`),
      save_chunk: async (id, text) => {
        if (id === refuse) throw new Error("chunk");
        calls.push(["chunk", id, Buffer.from(text, "base64")]);
        return true;
      },
      save_finish: async (id) => (calls.push(["finish", id]), "/tmp/out.pdf"),
      archive_finish: async (id) => (calls.push(["archive finish", id]), "kept.pdf"),
      save_abort: async (id) => (calls.push(["abort", id]), true),
    },
  },
};
const { Upload, CHUNK_BYTES } = await import("../src/js/host/host.js");
const { Cancelled } = await import("../src/js/base/cancelled.js");

function piece(n, seed) {
  const p = new Uint8Array(n);
  for (let i = 0; i < n; i++) p[i] = (i * 31 + seed) & 0xff;
  return p;
}

test("pieces arrive whole, in order, in bounded chunks", async () => {
  calls.length = 0;
  const pieces = [piece(CHUNK_BYTES * 2 + 5, 1), piece(0, 2), piece(CHUNK_BYTES - 1, 3), piece(7, 4)];
  const expected = Buffer.concat(pieces.map((p) => Buffer.from(p)));
  const progress = [];
  const up = await Upload.begin("save", "a.pdf");
  for (const p of pieces) up.push(p);
  const path = await up.finish({ onProgress: (sent, total) => progress.push([sent, total]) });
  assert.equal(path, "/tmp/out.pdf");
  const chunks = calls.filter((c) => c[0] === "chunk").map((c) => c[2]);
  assert.ok(chunks.every((c) => c.length <= CHUNK_BYTES));
  assert.deepEqual(Buffer.concat(chunks), expected);
  assert.deepEqual(calls[0], ["begin", "a.pdf"]);
  assert.deepEqual(calls.at(-1), ["finish", calls[1][1]]);
  assert.deepEqual(progress.at(-1), [expected.length, expected.length]);
});

test("a stop between chunks ends the sending without finishing", async () => {
  calls.length = 0;
  let sent = 0;
  const up = await Upload.begin("save", "b.pdf", { stop: () => sent > 2 });
  up.push(piece(CHUNK_BYTES * 3, 5));
  await assert.rejects(
    up.finish({ onProgress: () => sent++ }),
    (e) => e instanceof Cancelled,
  );
  assert.ok(!calls.some((c) => c[0] === "finish"));
  assert.equal(calls.at(-1)[0], "abort", "the host drops what it received");
});

const joined = (id) => Buffer.concat(calls.filter((c) => c[0] === "chunk" && c[1] === id).map((c) => c[2]));

test("an upload sends pieces as they come; after a restart only the new ones count", async () => {
  calls.length = 0;
  const up = await Upload.begin("archive", "m.pdf");
  const first = up.id;
  up.push(piece(CHUNK_BYTES + 3, 1));
  up.restart();
  const b = piece(10, 2);
  up.push(b);
  const c = piece(CHUNK_BYTES, 3);
  // A push settles once its piece is with the host.
  await up.push(c);
  assert.deepEqual(joined(up.id), Buffer.concat([Buffer.from(b), Buffer.from(c)]));
  const progress = [];
  assert.equal(await up.finish({ onProgress: (sent, total) => progress.push([sent, total]) }), "kept.pdf");
  assert.notEqual(up.id, first);
  assert.deepEqual(joined(up.id), Buffer.concat([Buffer.from(b), Buffer.from(c)]));
  assert.ok(calls.some((x) => x[0] === "abort" && x[1] === first), "the first one is dropped");
  assert.deepEqual(calls.at(-1), ["archive finish", up.id]);
  assert.deepEqual(progress.at(-1), [CHUNK_BYTES + 10, CHUNK_BYTES + 10]);
  await up.abort(); // once finished, nothing to give up
  assert.deepEqual(calls.at(-1), ["archive finish", up.id]);
});

test("a chunk the host refuses fails the upload, which is then given up", async () => {
  calls.length = 0;
  const up = await Upload.begin("save", "x.pdf");
  refuse = up.id;
  const pushed = up.push(piece(100, 1));
  up.push(piece(100, 2));
  try {
    await assert.rejects(pushed, /chunk/);
    await assert.rejects(up.finish(), /chunk/);
  } finally {
    refuse = null;
  }
  assert.deepEqual(calls.slice(1), [["abort", up.id]]);
});
