// Quitting while busy, answered by synthetic keys (Wayland has no xdotool):
// Control-Q asks, and the question takes the keyboard focus from the page;
// Return keeps working and gives it back. Once the page is idle, Control-Q
// quits at once, which it could not while the question were still open.
// The keys reach the modal question, which holds the grab.
const api = window.pywebview.api;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const until = async (cond) => { for (let i = 0; i < 100 && !cond(); i++) await sleep(100); return cond(); };
const play = (steps) => api.selftest_input(JSON.stringify(steps));
window.__quibraOccupato = true;
await api.selftest_log("busy");
await play([{ t: "key", chars: "q", cmd: true }]);
if (await until(() => !document.hasFocus())) await api.selftest_log("asked");
await play([{ t: "key", code: 36 }]);
if (await until(() => document.hasFocus())) await api.selftest_log("alive");
window.__quibraOccupato = false;
await play([{ t: "key", chars: "q", cmd: true }]);
