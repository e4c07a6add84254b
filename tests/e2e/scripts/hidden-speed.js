// In a hidden or minimised window: waits until the page is hidden, then times
// 50 chained zero-delay timers.
const api = window.pywebview.api;
const hidden = await new Promise((resolve) => {
  if (document.visibilityState === "hidden") return resolve(true);
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "hidden") resolve(true);
  });
  setTimeout(() => resolve(false), 30000);
});
await api.selftest_log("hidden");
const t0 = performance.now();
for (let i = 0; i < 50; i++) await new Promise((r) => setTimeout(r, 0));
const timersMs = performance.now() - t0;

await api.selftest_done(JSON.stringify({ hidden, timersMs, state: document.visibilityState }));
