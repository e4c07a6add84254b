// The bound on how far the engine writes ahead of the host.
import { test } from "node:test";
import assert from "node:assert/strict";
import { PieceFlow } from "../src/js/base/pacing.js";

const settled = async (p) => {
  let done = false;
  p.then(() => (done = true));
  for (let i = 0; i < 5; i++) await null;
  return done;
};

test("the writer goes on while few pieces are out, waits while too many are, and goes on as they are taken", async () => {
  const flow = new PieceFlow(2);
  flow.handed();
  flow.handed();
  assert.equal(await settled(flow.room()), true, "two out: room");
  flow.handed();
  const waiting = flow.room();
  assert.equal(await settled(waiting), false, "three out: waits");
  flow.taken();
  assert.equal(await settled(waiting), true, "one taken: goes on");
  // More taken than handed (a stale answer) never counts below none.
  flow.taken();
  flow.taken();
  flow.taken();
  assert.equal(flow.out, 0);
});

test("a cancel ends the wait though nothing was taken", async () => {
  const flow = new PieceFlow(0);
  flow.handed();
  let cancelled = false;
  const waiting = flow.room(() => cancelled);
  assert.equal(await settled(waiting), false);
  cancelled = true;
  flow.release();
  assert.equal(await settled(waiting), true);
});
