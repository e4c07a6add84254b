import { test } from "node:test";
import assert from "node:assert/strict";
import { bytesToBase64, base64ToBytes, chunkRanges, concatBytes } from "../src/js/base/base64.js";

function bytes(n, seed = 7) {
  const out = new Uint8Array(n);
  let x = seed;
  for (let i = 0; i < n; i++) {
    x = (x * 1103515245 + 12345) >>> 0;
    out[i] = x >>> 24;
  }
  return out;
}

test("Base64 matches the standard encoding at piece boundaries", () => {
  for (const n of [0, 1, 2, 3, 4, 24575, 24576, 24577, 3 * 24576 + 2]) {
    const b = bytes(n, n + 1);
    const text = bytesToBase64(b);
    assert.equal(text, Buffer.from(b).toString("base64"), `length ${n}`);
    assert.deepEqual(base64ToBytes(text), b, `round trip ${n}`);
  }
});

test("invalid Base64 is refused", () => {
  for (const bad of ["!!!!", "ab$d", "a"]) assert.throws(() => base64ToBytes(bad), `${bad}`);
  assert.throws(() => base64ToBytes(undefined));
});

test("chunks cut from the bytes are each a complete Base64 text", () => {
  const doc = bytes(10_000 + 1);
  const chunks = chunkRanges(doc.length, 4096).map(([s, e]) => bytesToBase64(doc.subarray(s, e)));
  assert.equal(chunks.length, 3);
  // Decoded one by one, as the host does, they give back the document.
  assert.deepEqual(concatBytes(chunks.map(base64ToBytes)), doc);
});

test("chunk ranges cover the bytes exactly", () => {
  const cases = [
    [0, 4, []],
    [1, 4, [[0, 1]]],
    [4, 4, [[0, 4]]],
    [9, 4, [[0, 4], [4, 8], [8, 9]]],
  ];
  for (const [total, size, want] of cases) assert.deepEqual(chunkRanges(total, size), want, `${total}/${size}`);
  assert.throws(() => chunkRanges(10, 0));
});
