// Stays up while the test right-clicks the page.
const api = window.pywebview.api;
for (let i = 0; i < 200 && !window.__registro; i++) await new Promise((r) => setTimeout(r, 50));
await api.selftest_log("ready");
await new Promise((r) => setTimeout(r, 8000));
await api.selftest_done("{}");
