// Navigation rules: outside addresses never load in the view, our own pages do.
const api = window.pywebview.api;
const wait = (ms) => new Promise((r) => setTimeout(r, ms));
if (location.search !== "?again") {
  const errors = [];
  const here = location.href;
  location.href = "https://example.com/scripted";
  await wait(700);
  if (location.href !== here) errors.push("scripted navigation left the page");
  if (window.open("https://example.com/popup") !== null) errors.push("a second window opened");
  // A clicked https link goes to the system, the view stays.
  await api.selftest_input(JSON.stringify([{ t: "click", x: 40, y: 210 }]));
  await wait(700);
  if (location.href !== here) errors.push("clicked https link loaded in the view");
  sessionStorage.setItem("errors", JSON.stringify(errors));
  // A clicked link to our own server loads; the test script runs again there.
  await api.selftest_input(JSON.stringify([{ t: "click", x: 40, y: 250 }]));
  await wait(10000);
  await api.selftest_done(JSON.stringify({ ok: false, errors: ["own link did not load"] }));
} else {
  const errors = JSON.parse(sessionStorage.getItem("errors") || '["lost state"]');
  await api.selftest_done(JSON.stringify({ ok: errors.length === 0, errors }));
}
