// Quitting while busy, answered by synthetic keys (Wayland has no xdotool):
// Control-Q asks and Return keeps working. Once the page is idle, Control-Q
// quits at once, which it could not while the question were still open.
// The keys reach the modal question, which holds the grab.
const api = window.pywebview.api;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const play = (steps) => api.selftest_input(JSON.stringify(steps));
window.__quibraOccupato = true;
await api.selftest_log("busy");
await play([{ t: "key", chars: "q", cmd: true }]);
await sleep(1500);
await play([{ t: "key", code: 36 }]);
await sleep(1000);
await api.selftest_log("alive");
window.__quibraOccupato = false;
await play([{ t: "key", chars: "q", cmd: true }]);
