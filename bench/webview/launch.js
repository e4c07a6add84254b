// Launch benchmark: the first statement of the script the app runs after its
// first finished load takes the wall-clock time; the runner subtracts the
// moment it started the process. The navigation's own start splits the
// figure into process start-up and page load.
const t = performance.timeOrigin + performance.now();
await window.pywebview.api.selftest_done(JSON.stringify({ page_ms: t, origin_ms: performance.timeOrigin }));
