// A stand-in for the desktop host's page interface as it is outside self-test
// mode (where the self-test commands are there and do nothing), for trying the page in a
// plain browser (load it before the page, e.g. as a browser automation init
// script). It keeps the bridge's reply convention: one promise per call,
// rejected with the host's error words. Preferences, saved files and the
// archive live in sessionStorage, so they survive a reload.
// window.__mockHost.cancelNext = true makes the next save_finish answer as if
// the user cancelled the panel.
(() => {
  const store = sessionStorage;
  const load = (k, d) => JSON.parse(store.getItem(`mock:${k}`) ?? JSON.stringify(d));
  const keep = (k, v) => store.setItem(`mock:${k}`, JSON.stringify(v));
  const parts = new Map();
  // The host gives at most this many bytes per archive_read, whatever the
  // length asked for.
  const MAX_READ = 16 * 1024 * 1024;
  const B64 = /^(?:[A-Za-z0-9+/]{4})*(?:[A-Za-z0-9+/]{2}==|[A-Za-z0-9+/]{3}=)?$/;
  const fail = (word) => Promise.reject(new Error(word));
  const uuid = () => crypto.randomUUID().toUpperCase();
  const safeName = (n) => String(n).replace(/[\\/:*?"<>|\x00-\x1f]/g, "_").replace(/^[ .]+|[ .]+$/g, "") || "documento.pdf";
  const unique = (names, name) => {
    if (!names.includes(name)) return name;
    const dot = name.lastIndexOf(".");
    const [base, ext] = dot > 0 ? [name.slice(0, dot), name.slice(dot)] : [name, ""];
    for (let n = 2; ; n++) if (!names.includes(`${base} (${n})${ext}`)) return `${base} (${n})${ext}`;
  };
  const takeBytes = (id) => {
    const p = parts.get(id);
    parts.delete(id);
    return p;
  };
  const mock = (window.__mockHost = { cancelNext: false, calls: [] });

  const api = {
    save_begin: async (name) => {
      const id = uuid();
      parts.set(id, { name: safeName(name ?? ""), b64: [] });
      return id;
    },
    archive_begin: (name) => api.save_begin(name),
    save_chunk: async (id, text) => {
      const p = parts.get(id);
      if (!p || typeof text !== "string" || !B64.test(text)) return fail("chunk");
      p.b64.push(text);
      return true;
    },
    save_finish: async (id) => {
      const p = takeBytes(id);
      if (!p) return fail("missing");
      if (mock.cancelNext) {
        mock.cancelNext = false;
        return undefined;
      }
      const saved = load("saved", {});
      const name = unique(Object.keys(saved), p.name);
      saved[name] = p.b64;
      keep("saved", saved);
      return `/mock/salvati/${name}`;
    },
    save_abort: async (id) => {
      parts.delete(id);
      return true;
    },
    archive_info: async () => ({ dir: "/mock/archivio" }),
    archive_finish: async (id) => {
      const p = takeBytes(id);
      if (!p) return fail("missing");
      const arch = load("archive", {});
      const name = unique(Object.keys(arch), p.name);
      const bin = p.b64.map((t) => atob(t)).join("");
      arch[name] = { b64: btoa(bin), size: bin.length, mtime: Date.now() / 1000 };
      keep("archive", arch);
      return name;
    },
    archive_list: async () =>
      Object.entries(load("archive", {})).map(([name, f]) => ({ name, size: f.size, mtime: f.mtime })),
    archive_read: async (name, offset, length) => {
      const n = String(name ?? "").split("/").pop();
      const f = load("archive", {})[n];
      if (!n || n.startsWith(".") || !f) return undefined;
      const bin = atob(f.b64);
      const from = Math.max(0, Math.trunc(offset) || 0);
      const count = Math.min(MAX_READ, Math.max(0, Math.trunc(length) || 0));
      return btoa(bin.slice(from, from + count));
    },
    archive_delete: async (name) => {
      const n = String(name ?? "").split("/").pop();
      if (!n || n.startsWith(".")) return fail("missing");
      const arch = load("archive", {});
      if (!arch[n]) return fail("The file doesn’t exist.");
      delete arch[n];
      keep("archive", arch);
      return true;
    },
    archive_reveal: async () => true,
    prefs_load: async () => store.getItem("mock:prefs") ?? undefined,
    prefs_save: async (text) => {
      store.setItem("mock:prefs", String(text));
      return true;
    },
    prefs_merge: async (text) => {
      let change;
      try {
        change = JSON.parse(text);
      } catch {
        return fail("json");
      }
      if (!change || typeof change !== "object" || Array.isArray(change)) return fail("json");
      let prefs = {};
      try {
        prefs = JSON.parse(store.getItem("mock:prefs") ?? "{}");
      } catch {
        prefs = {};
      }
      for (const [k, v] of Object.entries(change)) {
        if (v === null) delete prefs[k];
        else if (typeof v === "string") prefs[k] = v;
      }
      const sorted = Object.fromEntries(Object.entries(prefs).sort(([a], [b]) => (a < b ? -1 : 1)));
      store.setItem("mock:prefs", JSON.stringify(sorted));
      return true;
    },
    open_url: async () => true,
    selftest_done: async () => true,
    selftest_log: async () => true,
    selftest_snapshot: () => fail("no"),
    selftest_input: () => fail("no"),
  };
  const traced = {};
  for (const [name, fn] of Object.entries(api)) {
    traced[name] = (...args) => {
      mock.calls.push([name, ...args.map((a) => (typeof a === "string" && a.length > 80 ? `${a.slice(0, 20)}…` : a))]);
      return fn(...args);
    };
  }
  window.pywebview = { api: traced };
  window.__QUIBRA_NATIVE__ = "mac";
})();
