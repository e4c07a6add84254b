// Runs once the page has loaded after failed tries: reports the files that
// reached the page and where it is.
const api = window.pywebview.api;
await api.selftest_log("run");
const rec = window.__registro;
for (let i = 0; i < 100 && rec.opened.length === 0; i++) await new Promise((r) => setTimeout(r, 50));
await api.selftest_done(JSON.stringify({
  opened: rec.opened.map((files) => files.map((f) => f.name)),
  url: location.href,
}));
