// No theme of its own: the window follows the desktop while the test changes it.
const api = window.pywebview.api;
await new Promise((r) => setTimeout(r, 500));
await api.selftest_log("ready");
await new Promise((r) => setTimeout(r, 8000));
await api.selftest_done("{}");
