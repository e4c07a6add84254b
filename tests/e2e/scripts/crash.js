// Logs each finished load; the runner kills the page's process after the
// first one, and the second load ends the run.
const api = window.pywebview.api;
const prefs = JSON.parse((await api.prefs_load()) || "{}");
await api.selftest_log("load");
if (prefs.caricato) {
  await api.selftest_done('{"done":true}');
} else {
  await api.prefs_merge('{"caricato":"1"}');
  await api.selftest_log("ready");
}
