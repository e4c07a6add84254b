// A day's work in one window, run in the real app's page (self-test mode)
// after page-runner.js: the document the runner put into the archive as
// soak.pdf is read once into a File, as the Open… chooser gives it; then,
// round after round, it is opened as a new document (to its first screen of
// thumbnails), a page is turned, it is saved and closed. A round's time runs
// from the open to the close. Then the app is let come to rest (the fresh
// engine the close asked for loaded and warmed up), so that every round's
// memory is taken at the same point of its work, and the page logs "mark
// round-N" with the round's figures; the runner takes the web process's
// size meanwhile. Round count: the archive entry rounds-N.
out.rounds = [];
const app = await theApp();
await app.engineReady();

const entries = (await api.archive_list()).map((e) => e.name);
const rounds = Number(entries.find((n) => /^rounds-\d+$/.test(n))?.slice(7) ?? 300);
const file = await readFile("soak.pdf");
await sleep(2000);
await mark("start");

for (let round = 1; round <= rounds && out.errors.length < 5; round++) {
  const t0 = now();
  const [id] = await app.openFiles([file]);
  const opened = now() - t0;
  // The engine's memory as the save left it (the close starts a fresh one).
  let engine = app.engine();
  if (check(id, `round ${round}: did not open: ${app.state().message.text}`)) {
    await app.idle(60000);
    app.rotate(0, 90);
    const saved = await app.save();
    check(saved.status === "saved", `round ${round}: save: ${JSON.stringify(saved)}`);
    engine = app.engine();
    app.close(id);
  }
  const took = now() - t0;
  await app.engineReady();
  await sleep(500);
  const figures = { open_ms: Math.round(opened), round_ms: Math.round(took), engine_mib: +(engine.memory / 1048576).toFixed(1), workers: app.engine().workers };
  out.rounds.push(figures);
  await mark("round-" + round, figures);
}
await api.selftest_done(JSON.stringify(out));
