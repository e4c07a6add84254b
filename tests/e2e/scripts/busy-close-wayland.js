// Closing the window while busy (Control-W) asks; Tab and space close anyway.
const api = window.pywebview.api;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const until = async (cond) => { for (let i = 0; i < 100 && !cond(); i++) await sleep(100); return cond(); };
const play = (steps) => api.selftest_input(JSON.stringify(steps));
window.__quibraOccupato = true;
await api.selftest_log("busy-close");
await play([{ t: "key", chars: "w", cmd: true }]);
if (await until(() => !document.hasFocus())) await api.selftest_log("asked");
await play([{ t: "key", code: 48 }, { t: "key", code: 49 }]);
