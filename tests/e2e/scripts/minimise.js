// Waits until the page is hidden (the window minimised) or 30 s pass, then
// goes on for three more seconds of timers, so the test can see the window
// minimised and that a hidden page still runs.
const start = performance.now();
const hidden = await new Promise((resolve) => {
  if (document.visibilityState === "hidden") return resolve(true);
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "hidden") resolve(true);
  });
  setTimeout(() => resolve(false), 30000);
});
const seconds = (performance.now() - start) / 1000;
let ticks = 0;
for (; ticks < 6; ticks++) await new Promise((r) => setTimeout(r, 500));
await window.pywebview.api.selftest_done(JSON.stringify({
  hidden,
  seconds,
  ticks,
  stillHidden: document.visibilityState === "hidden",
}));
