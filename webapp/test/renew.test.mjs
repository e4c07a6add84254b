// The engine's worker once no document is open: given up for a fresh one
// only when its memory grew large (each worker started leaves some of the
// web process's memory behind), and only the first worker warms up.
import { test } from "node:test";
import assert from "node:assert/strict";

// A stand-in worker: answers every call at once, telling `memory`.
const started = [];
class FakeWorker {
  constructor() {
    this.posted = [];
    this.memory = 20 << 20;
    this.terminated = false;
    started.push(this);
  }
  postMessage(message) {
    this.posted.push(message);
    // Handed no compiled engine, a worker compiles its own and sends it back.
    if (message.op === "init" && !message.args.module) setTimeout(() => this.onmessage?.({ data: { module: {} } }), 0);
    if (message.id === undefined) return;
    setTimeout(() => this.onmessage?.({ data: { id: message.id, ok: true, value: true, memory: this.memory } }), 0);
  }
  terminate() {
    this.terminated = true;
  }
}
globalThis.Worker = FakeWorker;
const { engine } = await import("../src/js/engine/engine.js");

const tick = () => new Promise((resolve) => setTimeout(resolve, 5));
const init = (w) => w.posted.find((m) => m.op === "init")?.args;

test("closing the last document renews the worker only past its bound; a renewed worker does not warm up", async () => {
  const cases = [
    // [memory the worker told, still free when the moment comes, renewed]
    [20 << 20, true, false],
    [64 << 20, true, false],
    [200 << 20, false, false],
    [200 << 20, true, true],
  ];
  for (const [memory, free, renewed] of cases) {
    const w = engine.start();
    const before = started.length;
    w.memory = memory;
    await engine.ready();
    engine.renewWhenIdle(() => free);
    await tick();
    const what = `${memory >> 20} MiB, free: ${free}`;
    assert.equal(started.length - before, renewed ? 1 : 0, what);
    assert.equal(w.terminated, renewed, what);
  }
  assert.equal(started.length, 2);
  assert.equal(init(started[0]).warm, true);
  assert.equal(init(started[1]).warm, false);
});
