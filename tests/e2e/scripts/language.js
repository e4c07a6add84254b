// A language chosen in the page reaches the host's menus at the next load.
const api = window.pywebview.api;
const wait = (ms) => new Promise((r) => setTimeout(r, ms));
if (!sessionStorage.getItem("changed")) {
  await api.selftest_log("menu1");
  await wait(2500);
  await api.prefs_merge('{"quibra-lang":"de"}');
  sessionStorage.setItem("changed", "1");
  location.reload();
} else {
  await api.selftest_log("menu2");
  await wait(2500);
  await api.selftest_done("{}");
}
