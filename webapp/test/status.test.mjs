// The status line's bar for work of unknown length waits before it shows
// (it moves on every frame); a bar with a value shows at once.
import { test } from "node:test";
import assert from "node:assert/strict";

function element() {
  const attrs = new Map();
  return {
    hidden: true,
    textContent: "",
    dataset: {},
    setAttribute: (k, v) => attrs.set(k, String(v)),
    removeAttribute: (k) => attrs.delete(k),
    getAttribute: (k) => attrs.get(k) ?? null,
    set value(v) {
      attrs.set("value", String(v));
    },
    addEventListener() {},
  };
}

const ids = ["status", "status-live", "progress", "btn-dismiss"];
let els;
globalThis.document = { getElementById: (id) => els[id] };
const { StatusLine, INDETERMINATE_BAR_AFTER_MS: WAIT } = await import("../src/js/ui/status.js");

function fresh() {
  els = Object.fromEntries(ids.map((id) => [id, element()]));
  return new StatusLine({ busy: false, message: null });
}

test("work of unknown length: the text at once, the moving bar only if it lasts", (t) => {
  t.mock.timers.enable({ apis: ["setTimeout"] });
  const cases = [
    // [what happens after progress(text, null), bar shown at the end]
    ["nothing: the work lasts", () => t.mock.timers.tick(WAIT), true],
    ["not yet", () => t.mock.timers.tick(WAIT - 1), false],
    ["done before the wait ends", (s) => (t.mock.timers.tick(WAIT - 1), s.hideProgress(), t.mock.timers.tick(WAIT)), false],
    ["a message ends it", (s) => (s.message("success", "Opened"), t.mock.timers.tick(WAIT)), false],
    ["a value comes meanwhile", (s) => s.progress("Saving", 0.5), true],
    ["the next file of a batch does not start the wait again", (s) => (t.mock.timers.tick(WAIT - 1), s.progress("Opening b.pdf…", null), t.mock.timers.tick(1)), true],
    ["hidden, then work again: a wait of its own", (s) => (s.hideProgress(), s.progress("Opening b.pdf…", null), t.mock.timers.tick(WAIT - 1)), false],
  ];
  for (const [name, then, shown] of cases) {
    const s = fresh();
    s.progress("Opening a.pdf…", null);
    assert.equal(els["status-live"].textContent, "Opening a.pdf…", name);
    assert.equal(els.progress.hidden, true, name);
    then(s);
    assert.equal(els.progress.hidden, !shown, name);
  }
});

test("a bar already shown stays while the work becomes of unknown length", (t) => {
  t.mock.timers.enable({ apis: ["setTimeout"] });
  const s = fresh();
  s.progress("Saving", 0.25);
  assert.equal(els.progress.hidden, false);
  assert.equal(els.progress.getAttribute("value"), "0.25");
  s.progress("Choose a place", null);
  assert.equal(els.progress.hidden, false);
  assert.equal(els.progress.getAttribute("value"), null);
  s.hideProgress();
  t.mock.timers.tick(WAIT);
  assert.equal(els.progress.hidden, true);
});
