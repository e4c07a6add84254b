// Files opened with the app reach window.quibraOpen: names without folders,
// contents in Base64, unreadable files skipped, one call per batch.
const api = window.pywebview.api;
// The test page's module may run after the load has been reported finished.
for (let i = 0; i < 200 && !window.__registro; i++) await new Promise((r) => setTimeout(r, 50));
const rec = window.__registro;
await api.selftest_log("ready");
for (let i = 0; i < 300 && rec.opened.length === 0; i++) await new Promise((r) => setTimeout(r, 100));
await new Promise((r) => setTimeout(r, 500));
await api.selftest_done(JSON.stringify({ calls: rec.opened.map((b) => b.map((f) => [f.name, atob(f.b64)])) }));
