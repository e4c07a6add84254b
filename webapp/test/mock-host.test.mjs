// The mock host keeps the real host's bounds where the page can meet them.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import vm from "node:vm";

// Runs mock-host.js in a fresh context with the browser parts it uses.
async function mockHost() {
  const items = new Map();
  const sessionStorage = {
    getItem: (k) => (items.has(k) ? items.get(k) : null),
    setItem: (k, v) => items.set(k, String(v)),
  };
  const window = {};
  const source = await readFile(new URL("./mock-host.js", import.meta.url), "utf8");
  vm.runInNewContext(source, { window, sessionStorage, crypto, atob, btoa });
  return window.pywebview.api;
}

test("archive_read gives at most 16 MiB per call, as the host does", async () => {
  const api = await mockHost();
  const size = 16 * 1024 * 1024 + 5;
  const id = await api.archive_begin("big.pdf");
  // In 1 MiB chunks, as the page sends them.
  for (let at = 0; at < size; at += 1024 * 1024) {
    const chunk = Buffer.alloc(Math.min(1024 * 1024, size - at), 7).toString("base64");
    assert.equal(await api.save_chunk(id, chunk), true);
  }
  assert.equal(await api.archive_finish(id), "big.pdf");
  const read = async (offset, length) =>
    Buffer.from(await api.archive_read("big.pdf", offset, length), "base64").length;
  assert.equal(await read(0, 2 ** 31), 16 * 1024 * 1024);
  assert.equal(await read(16 * 1024 * 1024, 2 ** 31), 5);
  assert.equal(await read(0, 3), 3);
  assert.equal(await read(-4, 3), 3);
  assert.equal(await read(size, 10), 0);
});
