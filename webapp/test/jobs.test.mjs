// The long jobs with stand-ins for the engine, the host and the page.
import { test } from "node:test";
import assert from "node:assert/strict";
import { Jobs } from "../src/js/model/jobs.js";
import { Workbench } from "../src/js/model/doc.js";

function setup({ native = true, panels = [], produce } = {}) {
  const wb = new Workbench();
  wb.addSource(wb.reserveSource(), "report.pdf", 5);
  const log = [];
  const engine = {
    cancels: 0,
    cancel() {
      this.cancels++;
    },
    produce:
      produce ??
      (async (pages, names, title, onProgress, { onPiece } = {}) => {
        onProgress(1, 2);
        const bytes = new Uint8Array(pages.length * 10);
        if (!onPiece) return [bytes];
        onPiece(bytes.subarray(0, 20));
        onPiece(bytes.subarray(20));
        return [];
      }),
  };
  const uploads = [];
  const host = {
    sizeOf: (pieces) => pieces.reduce((n, p) => n + p.length, 0),
    // An upload that records what it was given.
    beginUpload: async (kind, name, { stop }) => {
      const up = {
        kind,
        bytes: 0,
        restarts: 0,
        state: "open",
        push(piece) {
          this.bytes += piece.length;
        },
        restart() {
          this.restarts++;
          this.bytes = 0;
        },
        async finish() {
          if (stop()) throw Object.assign(new Error("cancelled"), { code: "cancelled" });
          this.state = "finished";
          log.push(`${kind} ${name} ${this.bytes}`);
          if (kind === "archive") return name;
          return panels.length ? panels.shift() : `/out/${name}`;
        },
        async abort() {
          if (this.state === "open") this.state = "given up";
        },
      };
      uploads.push(up);
      return up;
    },
    saveBytes: async (name, bytes, { stop }) => {
      if (stop()) throw Object.assign(new Error("cancelled"), { code: "cancelled" });
      log.push(`save ${name}`);
      return panels.length ? panels.shift() : `/out/${name}`;
    },
    archiveBytes: async (name) => (log.push(`archive ${name}`), name),
    downloadBytes: (name) => log.push(`download ${name}`),
  };
  const ui = {
    busyStates: [],
    messages: [],
    t: (key, vars) => (vars ? `${key} ${JSON.stringify(vars)}` : key),
    native: () => native,
    errorText: (e) => e.message,
    message(kind, text) {
      this.messages.push(`${kind}: ${text.split(" ")[0]}`);
    },
    progress() {},
    busy(on) {
      this.busyStates.push(on);
    },
  };
  return { jobs: new Jobs({ wb, engine, host, ui }), wb, engine, ui, log, uploads };
}

test("save and archive: sent to the host while produced, busy exactly while it runs", async () => {
  const { jobs, wb, ui, log, uploads } = setup();
  const r = await jobs.save(wb.current());
  assert.deepEqual(r, { status: "saved", path: "/out/report.pdf", size: 50 });
  assert.deepEqual(await jobs.archive(wb.current()), { status: "archived", name: "report.pdf", size: 50 });
  assert.deepEqual(log, ["save report.pdf 50", "archive report.pdf 50"]);
  assert.deepEqual(uploads.map((u) => u.state), ["finished", "finished"]);
  assert.deepEqual(ui.busyStates, [true, false, true, false]);
  assert.deepEqual(ui.messages, ["success: saved", "success: archived"]);
});

test("a document made again from its start is sent again; what does not finish is given up in the host", async () => {
  const again = setup({
    produce: async (pages, names, title, onProgress, { onPiece, onRestart }) => {
      onPiece(new Uint8Array(7));
      onRestart();
      onPiece(new Uint8Array(30));
      return [];
    },
  });
  assert.deepEqual(await again.jobs.save(again.wb.current()), { status: "saved", path: "/out/report.pdf", size: 30 });
  assert.deepEqual([again.uploads[0].restarts, again.log], [1, ["save report.pdf 30"]]);

  let reject;
  const failing = setup({
    produce: (pages, names, title, onProgress, { onPiece }) => {
      onPiece(new Uint8Array(9));
      return new Promise((_, no) => (reject = no));
    },
  });
  const saving = failing.jobs.save(failing.wb.current());
  await new Promise((r) => setTimeout(r, 0));
  reject(new Error("boom"));
  assert.deepEqual(await saving, { status: "error", error: "boom" });
  const cancelled = setup({ produce: () => new Promise((_, no) => (reject = no)) });
  const archiving = cancelled.jobs.archive(cancelled.wb.current());
  await new Promise((r) => setTimeout(r, 0));
  cancelled.jobs.cancel();
  reject(Object.assign(new Error("cancelled"), { code: "cancelled" }));
  assert.deepEqual(await archiving, { status: "cancelled" });
  assert.deepEqual([...failing.uploads, ...cancelled.uploads].map((u) => u.state), ["given up", "given up"]);
  assert.deepEqual([failing.log, cancelled.log], [[], []]);
});

test("the engine hears when each piece it handed on has been passed to the host", async () => {
  const sent = [];
  let answers;
  const { jobs, wb, uploads } = setup({
    produce: async (pages, names, title, onProgress, { onPiece }) => {
      answers = [onPiece(new Uint8Array(3)), onPiece(new Uint8Array(4))];
      return [];
    },
  });
  const saving = jobs.save(wb.current());
  while (!uploads.length) await new Promise((r) => setTimeout(r, 0));
  // The host takes each piece a moment after it is pushed.
  uploads[0].push = (piece) => new Promise((resolve) => setTimeout(() => resolve(sent.push(piece.length)), 5));
  await saving;
  assert.equal(answers.length, 2);
  await Promise.all(answers);
  assert.deepEqual(sent, [3, 4]);
});

test("one job at a time; a cancelled panel, an engine failure and an empty document say so", async () => {
  const { jobs, wb, ui } = setup({ panels: [null] });
  const first = jobs.save(wb.current());
  assert.deepEqual(await jobs.save(wb.current()), { status: "busy" });
  assert.deepEqual(await first, { status: "cancelled" });
  const failing = setup({ produce: async () => Promise.reject(new Error("boom")) });
  assert.deepEqual(await failing.jobs.archive(failing.wb.current()), { status: "error", error: "boom" });
  wb.remove(wb.keysAt([0, 1, 2, 3, 4]));
  assert.deepEqual(await jobs.save(wb.current()), { status: "empty" });
  assert.deepEqual(ui.messages, ["error: busy", "info: saveCancelled", "error: emptyDoc"]);
});

test("cancel stops the engine's production and frees the page", async () => {
  let reject;
  const { jobs, wb, engine, ui } = setup({ produce: () => new Promise((_, no) => (reject = no)) });
  const saving = jobs.save(wb.current());
  assert.equal(jobs.busy, true);
  await new Promise((r) => setTimeout(r, 0));
  assert.equal(jobs.cancel(), true);
  assert.equal(jobs.cancel(), false, "once");
  assert.equal(engine.cancels, 1);
  reject(Object.assign(new Error("cancelled"), { code: "cancelled" }));
  assert.deepEqual(await saving, { status: "cancelled" });
  assert.equal(jobs.busy, false);
  assert.deepEqual(ui.messages, ["info: jobCancelled"]);
});

test("split: each part sent in order while it is made; a cancelled panel stops the rest; downloads outside the host", async () => {
  const { jobs, log, uploads } = setup({ panels: ["/a", null] });
  const r = await jobs.split({ every: 2 });
  assert.equal(r.status, "cancelled");
  assert.deepEqual(r.parts.map((p) => p.name), ["report-p1-2.pdf"]);
  assert.deepEqual(log, ["save report-p1-2.pdf 20", "save report-p3-4.pdf 20"]);
  assert.deepEqual(uploads.map((u) => u.kind), ["save", "save"]);
  const kept = setup();
  assert.deepEqual((await kept.jobs.split({ every: 2 }, "archive")).parts.map((p) => p.size), [20, 20, 10]);
  assert.deepEqual(kept.log, ["archive report-p1-2.pdf 20", "archive report-p3-4.pdf 20", "archive report-p5.pdf 10"]);
  const plain = setup({ native: false });
  assert.equal((await plain.jobs.split({ every: 3 })).status, "downloaded");
  assert.deepEqual(plain.log, ["download report-p1-3.pdf", "download report-p4-5.pdf"]);
  assert.deepEqual((await plain.jobs.archive(plain.wb.current())).status, "unavailable");
});

test("the engine stopping under a save, an archive or a split: a plain failure, nothing kept by the host, and it runs again", async () => {
  for (const run of [(j) => j.save(j.wb.current()), (j) => j.archive(j.wb.current()), (j) => j.split({ every: 2 })]) {
    let stops = 1;
    const s = setup({
      produce: async (pages, names, title, onProgress, { onPiece }) => {
        onPiece(new Uint8Array(9));
        if (stops-- > 0) throw Object.assign(new Error("Aborted(OOM)"), { code: "lost" });
        onPiece(new Uint8Array(1));
        return [];
      },
    });
    s.jobs.wb = s.wb;
    const r = await run(s.jobs);
    assert.deepEqual(r.status, "error");
    assert.equal(r.error, "jobEngineLost");
    assert.deepEqual(s.uploads.map((u) => u.state), ["given up"]);
    assert.deepEqual(s.log, []);
    assert.deepEqual(s.ui.messages, ["error: jobEngineLost"]);
    assert.equal(s.jobs.busy, false);
    assert.match((await run(s.jobs)).status, /^(saved|archived)$/);
    assert.equal(s.uploads.at(-1).state, "finished");
  }
});
