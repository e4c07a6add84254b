// What the workbench benchmarks' page scripts share; run.sh and soak.sh put
// it before their own script (the host runs one script). The host's API,
// the clock, the result `out` with its wrong results, the handshake with
// the runner, and files read from the archive as the Open… chooser gives
// them.
const api = window.pywebview.api;
const now = () => performance.now();
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const out = { errors: [] };

// Notes a wrong result; tells whether `cond` held.
const check = (cond, what) => {
  if (!cond) out.errors.push(what);
  return Boolean(cond);
};

// The page logs "mark NAME" (and `detail`, as JSON after it) and waits for
// the runner, which takes its figures meanwhile and answers with the file
// ack-NAME in the archive.
const mark = async (what, detail) => {
  await api.selftest_log(`mark ${what}${detail === undefined ? "" : " " + JSON.stringify(detail)}`);
  const t0 = now();
  while (now() - t0 < 60000) {
    if ((await api.archive_read("ack-" + what, 0, 1)) !== undefined) return;
    await sleep(10);
  }
  check(false, "runner never answered " + what);
};

// The page's test hook, once the page is ready.
async function theApp() {
  for (let i = 0; i < 200 && !window.quibraApp; i++) await sleep(50);
  await window.quibraApp.ready();
  return window.quibraApp;
}

// A document the runner put into the archive, as a File; read in slices.
async function readFile(name) {
  const parts = [];
  for (let offset = 0; ; ) {
    const text = await api.archive_read(name, offset, 3 * 1024 * 1024);
    const bytes = Uint8Array.fromBase64 ? Uint8Array.fromBase64(text) : Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
    parts.push(bytes);
    offset += bytes.length;
    if (bytes.length < 3 * 1024 * 1024) break;
  }
  return new File(parts, name, { type: "application/pdf" });
}
