// Quitting while the page is busy asks first; keep working cancels the quit.
const api = window.pywebview.api;
window.__quibraOccupato = true;
await api.selftest_log("busy");
await api.selftest_done('{"phase":1}');
await new Promise((r) => setTimeout(r, 2500));
await api.selftest_log("alive");
await api.selftest_done('{"phase":2}');
