// Handing a document to the host: the chunks it receives join into the
// document, each is at most CHUNK_BYTES, and the pieces are let go as sent.
import { test } from "node:test";
import assert from "node:assert/strict";

const calls = [];
globalThis.window = {
  pywebview: {
    api: {
      save_begin: async (name) => (calls.push(["begin", name]), "id-1"),
      save_chunk: async (id, text) => (calls.push(["chunk", id, Buffer.from(text, "base64")]), true),
      save_finish: async (id) => (calls.push(["finish", id]), "/tmp/out.pdf"),
    },
  },
};
const { saveBytes, CHUNK_BYTES, Cancelled } = await import("../src/js/host.js");

function piece(n, seed) {
  const p = new Uint8Array(n);
  for (let i = 0; i < n; i++) p[i] = (i * 31 + seed) & 0xff;
  return p;
}

test("pieces arrive whole, in order, in bounded chunks, and are let go", async () => {
  calls.length = 0;
  const pieces = [piece(CHUNK_BYTES * 2 + 5, 1), piece(0, 2), piece(CHUNK_BYTES - 1, 3), piece(7, 4)];
  const expected = Buffer.concat(pieces.map((p) => Buffer.from(p)));
  const progress = [];
  const path = await saveBytes("a.pdf", pieces, { onProgress: (sent, total) => progress.push([sent, total]) });
  assert.equal(path, "/tmp/out.pdf");
  assert.equal(pieces.length, 0, "the list is emptied");
  const chunks = calls.filter((c) => c[0] === "chunk").map((c) => c[2]);
  assert.ok(chunks.every((c) => c.length <= CHUNK_BYTES));
  assert.deepEqual(Buffer.concat(chunks), expected);
  assert.deepEqual(calls[0], ["begin", "a.pdf"]);
  assert.deepEqual(calls.at(-1), ["finish", "id-1"]);
  assert.deepEqual(progress.at(-1), [expected.length, expected.length]);
});

test("a stop between chunks ends the sending without finishing", async () => {
  calls.length = 0;
  let sent = 0;
  const pieces = [piece(CHUNK_BYTES * 3, 5)];
  await assert.rejects(
    saveBytes("b.pdf", pieces, { onProgress: () => sent++, stop: () => sent > 2 }),
    (e) => e instanceof Cancelled,
  );
  assert.ok(!calls.some((c) => c[0] === "finish"));
});
