// Logs each finished load; the runner kills the page's process after the
// first one, and the second load ends the run. The save the first page
// began is gone with it.
const api = window.pywebview.api;
const prefs = JSON.parse((await api.prefs_load()) || "{}");
await api.selftest_log("load");
if (prefs.caricato) {
  let esito;
  try {
    esito = await api.save_chunk(prefs.sospeso, btoa("more"));
  } catch (e) {
    esito = e.message;
  }
  await api.selftest_done(JSON.stringify({ done: true, salvataggio: esito }));
} else {
  const id = await api.save_begin("sospeso.pdf");
  await api.save_chunk(id, btoa("half a document"));
  await api.prefs_merge(JSON.stringify({ caricato: "1", sospeso: id }));
  await api.selftest_log("ready");
}
