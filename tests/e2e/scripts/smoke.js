const api = window.pywebview.api;
const info = await api.archive_info();
let unknown = "";
try {
  await window.webkit.messageHandlers.quibra.postMessage({ name: "nope", args: [] });
} catch (e) {
  unknown = e.message;
}
await api.selftest_done(JSON.stringify({
  native: window.__QUIBRA_NATIVE__,
  api: Object.keys(window.pywebview.api).join(","),
  url: location.href,
  dir: info.dir,
  unknown,
}));
