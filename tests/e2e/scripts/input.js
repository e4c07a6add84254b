// Synthetic input through the real event path: clicks, a drag, keys, text,
// and the editing shortcuts.
const api = window.pywebview.api;
// The test page's module may run after the load has been reported finished.
for (let i = 0; i < 200 && !window.__registro; i++) await new Promise((r) => setTimeout(r, 50));
const rec = window.__registro;
const errors = [];
const check = (cond, what) => { if (!cond) errors.push(what); };
const play = (steps) => api.selftest_input(JSON.stringify(steps));

check((await play([])) === true, "empty script");
// The button sits at (20, 20) with size 120 x 40.
check((await play([{ t: "click", x: 60, y: 40 }, { t: "scroll", x: 1 }, { t: "click", x: 60, y: 40 }])) === true, "clicks");
check(rec.clicks === 2, "two clicks reached the button: " + rec.clicks);
// The canvas starts at (400, 20).
await play([{ t: "drag", x0: 420, y0: 40, x1: 500, y1: 80 }]);
check(rec.down.length === 1 && rec.down[0][0] === 20 && rec.down[0][1] === 20, "drag start " + JSON.stringify(rec.down));
check(rec.move.length >= 8, "drag moves " + rec.move.length);
check(JSON.stringify(rec.up) === "[[100,60]]", "drag end " + JSON.stringify(rec.up));
// Typing into the field: a key per cluster, composed or not.
await play([{ t: "click", x: 100, y: 95 }, { t: "text", s: "he\u0301llo 1" }]);
const campo = document.getElementById("campo");
check(campo.value === "h\u00e9llo 1", "typed text " + JSON.stringify(campo.value));
// A cluster no single key carries arrives whole.
await play([{ t: "text", s: "\u{1F469}\u200D\u{1F4BB}!" }]);
check(campo.value === "h\u00e9llo 1\u{1F469}\u200D\u{1F4BB}!", "inserted cluster " + JSON.stringify(campo.value));
// Keys by their codes: Left then Backspace removes the character before the caret.
rec.keys.length = 0;
await play([{ t: "key", code: 123 }, { t: "key", code: 51 }, { t: "key", code: 1e9 }, { t: "key", code: "x" }, { t: "key", code: -3 }]);
check(rec.keys.includes("ArrowLeft") && rec.keys.includes("Backspace"), "keys " + JSON.stringify(rec.keys));
check(campo.value === "h\u00e9llo 1!", "backspace removes the cluster before the caret " + JSON.stringify(campo.value));
// Control-a, c in the field, then paste into the other one.
campo.value = "copy me";
await play([{ t: "click", x: 100, y: 95 }, { t: "key", chars: "a", cmd: true }, { t: "key", chars: "c", cmd: true },
            { t: "click", x: 100, y: 145 }, { t: "key", chars: "v", cmd: true }]);
check(document.getElementById("altro").value === "copy me", "copy and paste " + JSON.stringify(document.getElementById("altro").value));
// Control-Z is posted as a key event and undoes the typing in the field.
const altro = document.getElementById("altro");
altro.value = "";
await play([{ t: "click", x: 100, y: 145 }, { t: "text", s: "xyz" }]);
check(altro.value === "xyz", "typed before undo " + JSON.stringify(altro.value));
await play([{ t: "key", chars: "z", cmd: true }]);
check(altro.value !== "xyz", "undo through the posted key " + JSON.stringify(altro.value));

await api.selftest_done(JSON.stringify({ ok: errors.length === 0, errors }));
