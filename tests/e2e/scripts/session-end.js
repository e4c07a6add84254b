// Busy for a while (the test asks to end the session meanwhile), then idle
// for a while (it asks again), then done.
const api = window.pywebview.api;
window.__quibraOccupato = true;
await api.selftest_log("busy");
await new Promise((r) => setTimeout(r, 8000));
window.__quibraOccupato = false;
await api.selftest_log("idle");
await new Promise((r) => setTimeout(r, 8000));
await api.selftest_done('{"done":true}');
