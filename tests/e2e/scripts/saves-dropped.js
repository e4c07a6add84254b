// A save the page began and never finished is dropped when the page goes:
// the first load begins one and reloads, the second finds its id unknown.
const api = window.pywebview.api;
const prefs = JSON.parse((await api.prefs_load()) || "{}");
if (!prefs.sospeso) {
  const id = await api.save_begin("sospeso.pdf");
  await api.save_chunk(id, btoa("x".repeat(3 << 20)));
  await api.prefs_merge(JSON.stringify({ sospeso: id }));
  await api.selftest_log("begun");
  location.reload();
} else {
  let esito;
  try {
    esito = await api.save_chunk(prefs.sospeso, btoa("more"));
  } catch (e) {
    esito = e.message;
  }
  await api.selftest_log("after the reload: " + esito);
  await api.selftest_done(JSON.stringify({ ok: esito === "chunk", esito }));
}
