// Files opened with the app reach window.quibraOpen: names without folders,
// contents in Base64, unreadable files skipped, each batch in calls of
// bounded size.
const api = window.pywebview.api;
// The test page's module may run after the load has been reported finished.
for (let i = 0; i < 200 && !window.__registro; i++) await new Promise((r) => setTimeout(r, 50));
const rec = window.__registro;
await api.selftest_log("ready");
for (let i = 0; i < 300 && rec.opened.length === 0; i++) await new Promise((r) => setTimeout(r, 100));
// Then until no further batch arrives for a while.
for (let n = -1; n !== rec.opened.length; ) {
  n = rec.opened.length;
  await new Promise((r) => setTimeout(r, 1500));
}
// A large file is summed up by its length.
const contenuto = (f) => {
  const s = atob(f.b64);
  return s.length > 1000 ? "bytes:" + s.length : s;
};
await api.selftest_done(JSON.stringify({ calls: rec.opened.map((b) => b.map((f) => [f.name, contenuto(f)])) }));
