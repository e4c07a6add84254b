// Light, then dark, chosen in the page; the test reads the window between.
const api = window.pywebview.api;
const wait = (ms) => new Promise((r) => setTimeout(r, ms));
await api.prefs_merge('{"quibra-theme":"light"}');
await wait(500);
await api.selftest_log("light");
await wait(4000);
await api.prefs_merge('{"quibra-theme":"dark"}');
await wait(500);
await api.selftest_log("dark");
await wait(4000);
await api.selftest_done("{}");
