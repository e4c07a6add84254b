// A compositor without a seat: synthetic input leaves out the events no
// device can carry and still answers true. Then the runner calls the menu's
// clipboard actions and quits.
const api = window.pywebview.api;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
for (let i = 0; i < 200 && !window.__registro; i++) await sleep(50);
const played = await api.selftest_input(JSON.stringify([
  { t: "click", x: 60, y: 40 }, { t: "drag", x0: 420, y0: 40, x1: 500, y1: 80 },
  { t: "key", code: 36 }, { t: "key", chars: "a", cmd: true }, { t: "key", chars: "c", cmd: true },
  { t: "key", chars: "v", cmd: true }, { t: "text", s: "\u{1F469}\u200D\u{1F4BB}" },
]));
await api.selftest_log(`played ${played} clicks ${window.__registro.clicks}`);
await api.selftest_log("ready");
