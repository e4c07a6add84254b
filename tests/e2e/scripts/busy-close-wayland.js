// Closing the window while busy (Control-W), then close anyway (Tab, space).
const api = window.pywebview.api;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const play = (steps) => api.selftest_input(JSON.stringify(steps));
window.__quibraOccupato = true;
await api.selftest_log("busy-close");
await play([{ t: "key", chars: "w", cmd: true }]);
await sleep(1500);
await api.selftest_log("closing");
await play([{ t: "key", code: 48 }, { t: "key", code: 49 }]);
