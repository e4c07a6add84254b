// The engine's worker once no document is open: given up for a fresh one
// when nothing holds it, and only the first worker warms up (a renewed one
// is handed the compiled engine the warm-up readied).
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

test("closing the last document renews the worker when it is still free then; only the first worker warms up", async () => {
  const cases = [
    // [memory the worker told, still free when the moment comes, renewed]
    [200 << 20, false, false],
    [20 << 20, true, true],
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
  assert.equal(started.length, 3);
  assert.equal(init(started[0]).warm, true);
  assert.equal(init(started[1]).warm, false);
  assert.equal(init(started[2]).warm, false);
});
