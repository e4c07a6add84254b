// The workbench: open PDFs, arrange their pages, merge and extract, then
// save, download or keep the result in the host's archive.

import { LANGS, pickLang, makeT } from "./base/i18n.js";
import * as host from "./host/host.js";
import { engine, ThumbnailRenderer } from "./engine/engine.js";
import { Workbench } from "./model/doc.js";
import { Jobs } from "./model/jobs.js";
import { Recovery } from "./model/recovery.js";
import { base64ToBytes } from "./base/base64.js";
import { isPdfBytes, formatSize, formatDate } from "./model/model.js";
import { setupGrid } from "./ui/grid.js";
import { PageCards } from "./ui/cards.js";
import { PageView } from "./ui/pageview.js";
import { installTestHook, withTimeout } from "./host/testhook.js";

// ---- Page contract: defined before anything can fail ----

window.__quibraOccupato = false;
let markReady;
const ready = new Promise((resolve) => (markReady = resolve));
// The host hands a large batch over in several calls, `more` set on all but
// the last; the batch is reported once, at its end.
window.quibraOpen = async (files, more = false) => {
  await ready;
  return openEncoded(files, more === true);
};

// ---- State ----

// The documents and their edits live in the workbench model (doc.js).
const wb = new Workbench();
const state = {
  lang: "en",
  theme: "system",
  native: false,
  get sources() {
    return wb.sources;
  },
  get docs() {
    return wb.docs;
  },
  get currentId() {
    return wb.currentId;
  },
  set currentId(id) {
    wb.currentId = id;
  },
  get focusKey() {
    return wb.focusKey;
  },
  set focusKey(key) {
    wb.focusKey = key;
  },
  busy: false,
  message: { kind: "idle", text: "" },
  archive: { open: false, dir: "", items: [], loading: false },
};

let t = makeT("en");
const thumbs = new ThumbnailRenderer(150);
const $ = (id) => document.getElementById(id);
const cards = new PageCards({ grid: () => $("pages"), thumbs, state, text: (key, vars) => t(key, vars) });
const pageView = new PageView({
  doc: () => currentDoc(),
  state,
  cards,
  text: (key, vars) => t(key, vars),
  fail: (e) => showMessage("error", errorText(e)),
});

class UserError extends Error {}

function errorText(e) {
  return host.errorText(e) || t("unknownError");
}

// ---- Sources and documents ----

function currentDoc() {
  return wb.current();
}

// Files handed to the engine and not yet opened: source id -> {name, file}.
const opening = new Map();
const recovery = new Recovery({ wb, engine, opening });

// Hands the bytes to the engine; a document that needs a password asks for
// it until the right one is given or the user gives up.
// `bytes`: a Uint8Array, or a File read by the engine itself.
async function openBytes(name, bytes) {
  const head = bytes instanceof Blob ? new Uint8Array(await bytes.slice(0, 1030).arrayBuffer()) : bytes;
  if (!isPdfBytes(head)) throw new UserError(t("notPdf", { name }));
  // The page keeps the bytes (a File as it is, being read from its disk):
  // should the engine stop, they open the file again.
  const file = bytes instanceof Blob ? bytes : new Blob([bytes], { type: "application/pdf" });
  if (await recovery.refused(file)) throw new UserError(t("engineRefused", { name }));
  const src = wb.reserveSource();
  opening.set(src, { name, file });
  let opened;
  try {
    opened = await openSource(src, name, file);
  } finally {
    opening.delete(src);
  }
  const doc = wb.addSource(src, name, opened.pages, opened.sizes, { file, password: opened.password });
  // The first screen's thumbnails are asked for now: the engine draws them
  // while this thread builds the page cards.
  const source = wb.sources.get(src);
  cards.drawFirst(source, opened.pages);
  // The other pages' sizes (for blank pages inserted beside them) once the
  // first screen is drawn.
  if (opened.sizes.length < opened.pages) {
    cards
      .afterFirstScreen(doc)
      .then(() => engine.sizes(src, opened.sizes.length))
      .then((rest) => wb.setSizes(src, opened.sizes.length, rest))
      .catch(() => {});
  }
  return doc;
}

// Opens a file in the engine: {pages, sizes, password}. When the engine
// stops meanwhile, the file it was on is named once the others are open
// again; a file that only waited its turn is tried once more.
async function openSource(src, name, file, again = true) {
  try {
    try {
      return { ...(await engine.open(src, file)), password: "" };
    } catch (e) {
      if (e?.code !== "password") throw e;
      return await askPassword(src, name);
    }
  } catch (e) {
    if (e instanceof UserError) throw e;
    if (e?.code !== "lost") throw openError(name, e);
    const result = await recovery.lost(e);
    if (again && e.src !== src) return openSource(src, name, file, false);
    throw new UserError(recoveredText(result, false));
  }
}

function openError(name, e) {
  if (e?.code === "damaged" || e?.code === "unsupported") return new UserError(t("damaged", { name }));
  if (e?.code === "memory" || e?.code === "lost") return new UserError(t("tooLarge", { name }));
  return new UserError(t("engineFailed", { error: errorText(e) }));
}

async function askPassword(src, name) {
  let wrong = false;
  for (;;) {
    const password = await passwordDialog(name, wrong);
    if (password === null) {
      engine.close(src);
      throw new UserError(t("passwordCancelled", { name }));
    }
    try {
      return { ...(await engine.unlock(src, password)), password };
    } catch (e) {
      if (e?.code !== "password") throw e;
      wrong = true;
    }
  }
}

// Opens a batch; reports what opened and the first failure. A batch given in
// parts adds each to the same `done` and is reported after its last
// (`report`). Returns the ids of the new documents.
async function openBatch(items, done = { opened: [], errors: [] }, report = true) {
  const { opened, errors } = done;
  const before = opened.length;
  for (const item of items) {
    // A file that failed (one given up at the password prompt) stays said
    // while the next opens, not only once the batch ends.
    if (!state.busy) showProgress([...errors, t("opening", { name: item.name })].join(" "), null);
    try {
      const bytes = await item.bytes();
      opened.push(await openBytes(item.name, bytes));
    } catch (e) {
      errors.push(e instanceof UserError ? e.message : t("openFailed", { name: item.name, error: errorText(e) }));
      if (!state.busy) showMessage("error", errors.join(" "));
    }
    renderAll();
    // The password prompt closed with the focus on nothing: it goes to the
    // document shown.
    const now = document.activeElement;
    if ((!now || now === document.body) && !document.querySelector("dialog[open]")) focusHome();
  }
  if (!state.busy) $("progress").hidden = true;
  if (!report) return opened.slice(before).map((d) => d.id);
  if (errors.length) showMessage("error", errors.join(" "));
  else if (opened.length === 1) showMessage("success", t("opened", { name: opened[0].name }));
  else if (opened.length > 1) showMessage("success", t("openedMany", { n: opened.length }));
  else if (!state.busy) showMessage("idle", "");
  return opened.slice(before).map((d) => d.id);
}

// What the host's parts of a batch opened so far, while more are to come.
let continued = null;

function openEncoded(files, more = false) {
  const list = Array.isArray(files) ? files : [];
  const done = continued ?? { opened: [], errors: [] };
  continued = more ? done : null;
  return openBatch(
    list.map((f) => ({
      name: typeof f?.name === "string" && f.name ? f.name : "documento.pdf",
      bytes: async () => base64ToBytes(typeof f?.b64 === "string" ? f.b64 : ""),
    })),
    done,
    !more,
  );
}

function openFileList(fileList) {
  return openBatch([...fileList].map((f) => ({ name: f.name, bytes: async () => f })));
}

function closeDoc(id) {
  releaseSources(wb.close(id));
  renderAll();
  renewEngineIfFree();
}

// With no document open the engine holds nothing the page needs: a fresh
// worker gives back all the memory it took (see Engine.renewWhenIdle).
function renewEngineIfFree() {
  if (!wb.docs.length) engine.renewWhenIdle(() => !wb.docs.length && !opening.size && !jobs.busy);
}

// A worker whose memory grew large (a huge page drawn, a large save) is
// given back while the page is idle: the files open again in a fresh one,
// their cards and thumbnails kept.
engine.onHeavy = () => {
  if (jobs.busy || opening.size || !wb.sources.size) return;
  recovery
    .renew()
    .then(() => (engine.floor = engine.memory))
    .catch(() => {});
};

// What the user is told once the engine started again: the file it
// stopped on, closed, and (`job`) a save or archive that was under way.
function recoveredText({ culprits, closed }, job) {
  const names = [...new Set(culprits)];
  const parts = [names.length ? t("engineStoppedBy", { name: names.join(", ") }) : t("engineRestarted")];
  // Other documents that showed its pages (a merge, say).
  const others = closed.filter((n) => !names.includes(n));
  if (others.length) parts.push(t("engineClosedDocs", { names: others.join(", ") }));
  if (wb.docs.length) parts.push(t("engineReopened"));
  if (job) parts.push(t("engineJobUndone"));
  return parts.join(" ");
}

// The worker stopped (a file that inflated past its memory, say): the file
// it was on is closed, the others are opened again in a fresh worker from
// the bytes the page holds, with their edits, and the cards drawn again.
engine.onLost = async (e) => {
  const job = jobs.busy;
  const had = state.docs.length > 0 || opening.size > 0;
  // The files opened again start a fresh worker; with none, the next call
  // does (the engine is compiled already), so that a worker that cannot
  // load is not started again and again.
  const result = await recovery.lost(e);
  for (const id of result.released) thumbs.drop(id);
  cards.clear();
  renderAll();
  if (had || job) showMessage("error", recoveredText(result, job));
};

// Frees the files that no document (nor its undo history) uses any more.
function releaseSources(ids) {
  for (const id of ids) {
    thumbs.drop(id);
    engine.close(id);
  }
}

// ---- Page operations (on the current document) ----

// Each edit says what it did in the live status line, for those who do
// not see the cards change.
function rotateKeys(keys, delta) {
  if (!wb.rotate(keys, delta)) return;
  renderWorkspace();
  announce(t("rotatedPages", { n: keys.size }));
}

function removeKeys(keys) {
  const doc = currentDoc();
  const before = doc?.pages.length ?? 0;
  if (!wb.remove(keys)) return;
  renderWorkspace();
  announce(t("deletedPages", { n: before - doc.pages.length }));
}

function moveTo(keys, before) {
  const at = wb.moveTo(keys, before);
  if (at < 0) return;
  renderWorkspace();
  announce(t("movedTo", { n: at + 1 }));
}

function undo() {
  if (!wb.undo()) return;
  renderWorkspace();
  announce(t("undone"));
}

function redo() {
  if (!wb.redo()) return;
  renderWorkspace();
  announce(t("redone"));
}

function duplicateKeys(keys) {
  const doc = currentDoc();
  const before = doc?.pages.length ?? 0;
  if (!wb.duplicate(keys)) return;
  renderWorkspace();
  announce(t("duplicatedPages", { n: doc.pages.length - before }));
}

// A blank page after the last selected page (at the end without a selection).
function insertBlank(at) {
  const doc = currentDoc();
  if (!doc) return null;
  if (at === undefined) {
    const sel = selectedKeys(doc);
    const last = doc.pages.reduce((n, p, i) => (sel.has(p.key) ? i : n), -1);
    at = last >= 0 ? last + 1 : doc.pages.length;
  }
  const key = wb.insertBlank(at);
  renderWorkspace();
  if (key !== null) announce(t("blankInserted", { n: doc.pages.findIndex((p) => p.key === key) + 1 }));
  return key;
}

// The selected pages' keys, in no order: what the edits ask. The edits keep
// the selection within the document's pages; a copy of it costs less than
// finding each page of a large document in it.
function selectedKeys(doc = currentDoc()) {
  return new Set(doc?.selected ?? []);
}

function select(key, mode) {
  wb.select(key, mode);
  renderWorkspace();
}

function setSelection(keys) {
  wb.setSelection(keys);
  renderWorkspace();
}

function mergeDocs(ids) {
  const doc = wb.merge(ids, t("mergedName"));
  if (!doc) {
    showMessage("error", t("needTwo"));
    return null;
  }
  showMessage("success", t("merged", { n: ids.filter((id) => wb.doc(id)).length, name: doc.name }));
  renderAll();
  return doc.id;
}

function extractKeys(keys) {
  if (!currentDoc()) return null;
  const doc = wb.extract(keys);
  if (!doc) {
    showMessage("error", t("nothingSelected"));
    return null;
  }
  showMessage("success", t("extracted", { name: doc.name }));
  renderAll();
  return doc.id;
}

// ---- Jobs: producing, saving, archiving, splitting (jobs.js) ----

const jobs = new Jobs({
  wb,
  engine,
  host,
  ui: {
    t: (key, vars) => t(key, vars),
    native: () => state.native,
    errorText,
    message: showMessage,
    progress: showProgress,
    busy(on) {
      state.busy = on;
      window.__quibraOccupato = on;
      $("btn-cancel-job").hidden = !on;
      if (!on) $("progress").hidden = true;
      renderControls();
    },
  },
});

const cancelJob = () => jobs.cancel();
const saveDoc = (doc = currentDoc()) => jobs.save(doc);

async function archiveDoc(doc = currentDoc()) {
  const result = await jobs.archive(doc);
  if (result.status === "archived" && state.archive.open) await refreshArchive();
  return result;
}

async function splitDoc(options, where = "save") {
  const result = await jobs.split(options, where);
  if (result.status === "archived" && state.archive.open) await refreshArchive();
  return result;
}

// ---- Split dialog ----

function splitOptions() {
  if ($("split-mode-selected").checked) return { at: selectedKeys() };
  return { every: Math.max(1, Math.floor(Number($("split-every").value) || 1)) };
}

function renderSplitPreview() {
  const n = wb.splitParts(splitOptions()).length;
  $("split-preview").textContent = t("splitPreview", { n });
  $("btn-split-save").disabled = $("btn-split-archive").disabled = n < 2;
}

function openSplitDialog() {
  const doc = currentDoc();
  if (!doc) return;
  const sel = selectedKeys(doc).size;
  $("split-mode-selected").disabled = !sel;
  if (sel) $("split-mode-selected").checked = true;
  else $("split-mode-every").checked = true;
  $("split-every").max = String(Math.max(1, doc.pages.length));
  renderSplitPreview();
  $("split-dialog").showModal();
}

// ---- Archive ----

async function refreshArchive() {
  if (!state.native) return [];
  state.archive.loading = true;
  renderArchive();
  try {
    state.archive.dir = await host.archiveInfo();
    const items = await host.archiveList();
    items.sort((a, b) => b.mtime - a.mtime || a.name.localeCompare(b.name));
    state.archive.items = items;
  } catch (e) {
    state.archive.items = [];
    showMessage("error", errorText(e));
  } finally {
    state.archive.loading = false;
    renderArchive();
  }
  return state.archive.items;
}

async function openFromArchive(name) {
  if (!state.native) return null;
  showProgress(t("archiveReading", { name }), null);
  let bytes;
  try {
    bytes = await host.archiveRead(name);
  } catch {
    bytes = null;
  } finally {
    $("progress").hidden = true;
  }
  if (!bytes) {
    showMessage("error", t("archiveReadFailed", { name }));
    return null;
  }
  const ids = await openBatch([{ name, bytes: async () => bytes }]);
  return ids[0] ?? null;
}

async function deleteFromArchive(name, { ask = true } = {}) {
  if (!state.native) return false;
  if (ask && !(await confirmDialog(t("confirmDelete", { name }), "", t("archiveDelete")))) return false;
  try {
    await host.archiveDelete(name);
    showMessage("success", t("archiveDeleted", { name }));
    await refreshArchive();
    return true;
  } catch (e) {
    showMessage("error", t("archiveDeleteFailed", { name, error: errorText(e) }));
    await refreshArchive();
    return false;
  }
}

function toggleArchive(open = !state.archive.open) {
  if (!state.native) return;
  state.archive.open = open;
  $("archive-panel").hidden = !open;
  $("btn-archive").setAttribute("aria-expanded", String(open));
  if (open) {
    refreshArchive();
    $("btn-archive-refresh").focus();
  } else $("btn-archive").focus();
}

// ---- Settings ----

function applyTheme() {
  const root = document.documentElement;
  if (state.theme === "system") delete root.dataset.theme;
  else root.dataset.theme = state.theme;
}

async function setTheme(theme) {
  if (!["system", "light", "dark"].includes(theme)) return false;
  state.theme = theme;
  applyTheme();
  syncSettings();
  try {
    await host.mergePrefs({ "quibra-theme": theme === "system" ? null : theme });
    return true;
  } catch (e) {
    showMessage("error", t("prefsFailed", { error: errorText(e) }));
    return false;
  }
}

async function setLanguage(lang, { ask = true } = {}) {
  if (!LANGS.includes(lang)) return false;
  if (lang === state.lang) return true;
  if (ask && state.docs.length && !(await confirmDialog(t("confirmReloadTitle"), t("confirmReloadText")))) {
    syncSettings();
    return false;
  }
  try {
    await host.mergePrefs({ "quibra-lang": lang });
  } catch (e) {
    syncSettings();
    showMessage("error", t("prefsFailed", { error: errorText(e) }));
    return false;
  }
  // Reloading lets the host rebuild its menus in the new language.
  location.reload();
  return true;
}

function syncSettings() {
  $("set-lang").value = state.lang;
  for (const v of ["system", "light", "dark"]) $(`set-theme-${v}`).checked = state.theme === v;
}

// ---- Rendering ----

function applyTexts() {
  document.documentElement.lang = state.lang;
  for (const el of document.querySelectorAll("[data-i18n]")) el.textContent = t(el.dataset.i18n);
  for (const el of document.querySelectorAll("[data-i18n-label]")) {
    const text = t(el.dataset.i18nLabel);
    el.setAttribute("aria-label", text);
    el.title = text;
  }
}

function renderAll() {
  renderDocList();
  renderWorkspace();
  renderControls();
}

function renderDocList() {
  const list = $("doc-list");
  list.replaceChildren(
    ...state.docs.map((doc) => {
      const li = document.createElement("li");
      li.dataset.docId = doc.id;
      li.classList.toggle("current", doc.id === state.currentId);
      const open = document.createElement("button");
      open.type = "button";
      open.className = "doc";
      if (doc.id === state.currentId) open.setAttribute("aria-current", "true");
      const title = document.createElement("span");
      title.className = "doc-title";
      title.textContent = doc.name;
      const sub = document.createElement("span");
      sub.className = "doc-sub";
      sub.textContent = t("pages", { n: doc.pages.length });
      open.append(title, sub);
      open.title = doc.name;
      open.addEventListener("click", () => showDoc(doc.id));
      const close = document.createElement("button");
      close.type = "button";
      close.className = "close";
      close.setAttribute("aria-label", t("closeDoc", { name: doc.name }));
      close.title = close.getAttribute("aria-label");
      close.append(icon("i-close"));
      close.addEventListener("click", () => closeDoc(doc.id));
      li.append(open, close);
      return li;
    }),
  );
  $("doc-list-empty").hidden = state.docs.length > 0;
}

function icon(id) {
  const svg = document.createElementNS("http://www.w3.org/2000/svg", "svg");
  svg.setAttribute("class", "icon");
  svg.setAttribute("aria-hidden", "true");
  const use = document.createElementNS("http://www.w3.org/2000/svg", "use");
  use.setAttribute("href", `#${id}`);
  svg.append(use);
  return svg;
}

function showDoc(id) {
  if (!wb.show(id)) return false;
  renderAll();
  return true;
}


function renderWorkspace() {
  const doc = currentDoc();
  $("empty-state").hidden = Boolean(doc);
  $("doc-view").hidden = !doc;
  if (!doc) {
    cards.clear();
    renderControls();
    return;
  }
  const nameInput = $("doc-name");
  if (document.activeElement !== nameInput) nameInput.value = doc.name;
  $("doc-title").textContent = doc.name;
  const sel = doc.selected.size;
  $("doc-info").textContent = sel
    ? `${t("pages", { n: doc.pages.length })} · ${t("selectedCount", { n: sel })}`
    : t("pages", { n: doc.pages.length });
  $("doc-empty").hidden = doc.pages.length > 0;
  $("pages").setAttribute("aria-label", t("pagesOf", { name: doc.name }));

  if (!doc.pages.some((p) => p.key === state.focusKey)) state.focusKey = doc.pages[0]?.key ?? null;
  cards.show(doc);
  renderDocListCounts();
  renderControls();
}

function renderDocListCounts() {
  for (const li of $("doc-list").children) {
    const doc = state.docs.find((d) => d.id === li.dataset.docId);
    if (!doc) continue;
    li.querySelector(".doc-sub").textContent = t("pages", { n: doc.pages.length });
    li.querySelector(".doc-title").textContent = doc.name;
  }
}





// Where the keyboard goes when the control it was on is gone: the focused
// page's card, else the Open button.
function focusHome() {
  const doc = currentDoc();
  if (doc?.pages.some((p) => p.key === state.focusKey)) cards.setFocus(state.focusKey, true);
  else $(doc ? "doc-name" : "btn-open").focus();
}

// A button a job turned off (Save, Keep in archive) takes the focus back
// when the job ends, unless the user has moved it meanwhile.
let parkedFocus = null;

function renderControls() {
  const active = document.activeElement;
  renderButtons();
  // A button that this turned off would leave the keyboard on the bare page
  // (Delete, Select none, Save while it runs).
  if (active instanceof HTMLButtonElement && active.disabled && !active.closest("dialog")) {
    focusHome();
    if (state.busy) parkedFocus = { from: active, to: document.activeElement };
  }
  if (parkedFocus && !state.busy) {
    const { from, to } = parkedFocus;
    parkedFocus = null;
    const now = document.activeElement;
    if (!from.disabled && from.isConnected && (now === to || now === document.body || !now)) from.focus();
  }
}

function renderButtons() {
  const doc = currentDoc();
  // The edits keep the selection within the document's pages.
  const sel = doc?.selected.size ?? 0;
  const busy = state.busy;
  const has = Boolean(doc);
  const pages = doc?.pages.length ?? 0;
  $("btn-merge").disabled = busy;
  $("btn-select-all").disabled = !pages;
  $("btn-select-none").disabled = !sel;
  for (const id of ["btn-rotate-left", "btn-rotate-right", "btn-delete", "btn-extract", "btn-duplicate"]) $(id).disabled = !sel;
  $("btn-blank").disabled = !has;
  $("btn-split").disabled = busy || !has || (doc?.pages.length ?? 0) < 2;
  $("btn-undo").disabled = !doc?.undo.length;
  $("btn-redo").disabled = !doc?.redo.length;
  $("btn-save").disabled = busy || !has || !pages;
  $("btn-keep").disabled = busy || !has || !pages;
  $("btn-save-label").textContent = state.native ? t("save") : t("download");
}

function renderArchive() {
  const a = state.archive;
  $("archive-dir").textContent = a.dir;
  $("archive-status").textContent = a.loading ? t("archiveLoading") : a.items.length ? "" : t("archiveEmpty");
  $("archive-list").replaceChildren(
    ...a.items.map((item) => {
      const li = document.createElement("li");
      li.dataset.name = item.name;
      const name = document.createElement("span");
      name.className = "a-name";
      name.textContent = item.name;
      const meta = document.createElement("span");
      meta.className = "a-meta";
      meta.textContent = `${formatSize(item.size, state.lang)} · ${formatDate(item.mtime, state.lang)}`;
      const actions = document.createElement("span");
      actions.className = "a-actions";
      const open = document.createElement("button");
      open.type = "button";
      open.dataset.act = "open";
      open.textContent = t("archiveOpen");
      open.setAttribute("aria-label", t("archiveOpenNamed", { name: item.name }));
      open.addEventListener("click", () => openFromArchive(item.name));
      const del = document.createElement("button");
      del.type = "button";
      del.dataset.act = "delete";
      del.className = "icon-only";
      del.setAttribute("aria-label", t("archiveDeleteNamed", { name: item.name }));
      del.title = t("archiveDelete");
      del.append(icon("i-del"));
      del.addEventListener("click", () => deleteFromArchive(item.name));
      actions.append(open, del);
      li.append(name, actions, meta);
      return li;
    }),
  );
}

// ---- Status line ----

function showMessage(kind, text) {
  state.message = { kind, text };
  const status = $("status");
  status.dataset.kind = kind;
  const live = $("status-live");
  live.setAttribute("aria-live", kind === "error" ? "assertive" : "polite");
  live.textContent = text;
  $("btn-dismiss").hidden = !text;
  if (!state.busy) $("progress").hidden = true;
}

function showProgress(text, fraction) {
  const status = $("status");
  status.dataset.kind = "progress";
  $("status-live").setAttribute("aria-live", "polite");
  $("status-live").textContent = text;
  state.message = { kind: "progress", text };
  const bar = $("progress");
  bar.hidden = false;
  if (fraction === null || fraction === undefined) bar.removeAttribute("value");
  else bar.value = Math.max(0, Math.min(1, fraction));
  $("btn-dismiss").hidden = true;
}

function announce(text) {
  if (!state.busy) showMessage("info", text);
}

// ---- Dialogs ----

function confirmDialog(title, text, yesLabel) {
  const dlg = $("confirm-dialog");
  $("confirm-title").textContent = title;
  $("confirm-text").textContent = text;
  $("confirm-text").hidden = !text;
  $("btn-confirm-yes").textContent = yesLabel ?? t("continue");
  return new Promise((resolve) => {
    dlg.returnValue = "";
    dlg.addEventListener("close", () => resolve(dlg.returnValue === "yes"), { once: true });
    dlg.showModal();
    $("btn-confirm-no").focus();
  });
}

// Asks for a document's password; resolves to it, or null when the user
// gives up. `wrong` says the last one did not open the document.
function passwordDialog(name, wrong) {
  const dlg = $("password-dialog");
  const input = $("password-input");
  $("password-text").textContent = t("passwordText", { name });
  $("password-error").hidden = !wrong;
  input.value = "";
  input.setAttribute("aria-invalid", String(wrong));
  return new Promise((resolve) => {
    const done = (value) => {
      dlg.removeEventListener("close", onClose);
      $("password-form").removeEventListener("submit", onSubmit);
      $("btn-password-cancel").removeEventListener("click", onCancel);
      input.value = "";
      resolve(value);
    };
    const onSubmit = (e) => {
      e.preventDefault();
      const value = input.value;
      dlg.close();
      done(value);
    };
    const onCancel = () => {
      dlg.close();
      done(null);
    };
    // Escape closes the dialog: the same as Cancel.
    const onClose = () => done(null);
    dlg.addEventListener("close", onClose);
    $("password-form").addEventListener("submit", onSubmit);
    $("btn-password-cancel").addEventListener("click", onCancel);
    dlg.showModal();
    input.focus();
  });
}

let mergeOrder = [];

function openMergeDialog() {
  if (state.docs.length < 2) {
    showMessage("error", t("needTwo"));
    return;
  }
  mergeOrder = state.docs.map((d) => ({ id: d.id, on: true }));
  renderMergeList();
  $("merge-dialog").showModal();
  $("btn-merge-do").focus();
}

function renderMergeList(focus) {
  const list = $("merge-list");
  list.replaceChildren(
    ...mergeOrder.map((entry, i) => {
      const doc = state.docs.find((d) => d.id === entry.id);
      const li = document.createElement("li");
      li.dataset.docId = entry.id;
      const label = document.createElement("label");
      const box = document.createElement("input");
      box.type = "checkbox";
      box.checked = entry.on;
      box.addEventListener("change", () => {
        entry.on = box.checked;
        $("btn-merge-do").disabled = mergeOrder.filter((e) => e.on).length < 2;
      });
      const name = document.createElement("span");
      name.textContent = `${doc.name} (${t("pages", { n: doc.pages.length })})`;
      label.append(box, name);
      const up = document.createElement("button");
      up.type = "button";
      up.className = "icon-only";
      up.setAttribute("aria-label", `${t("moveUp")}: ${doc.name}`);
      up.title = t("moveUp");
      up.disabled = i === 0;
      up.append(icon("i-up"));
      up.addEventListener("click", () => swapMerge(i, i - 1, "up"));
      const down = document.createElement("button");
      down.type = "button";
      down.className = "icon-only";
      down.setAttribute("aria-label", `${t("moveDown")}: ${doc.name}`);
      down.title = t("moveDown");
      down.disabled = i === mergeOrder.length - 1;
      down.append(icon("i-down"));
      down.addEventListener("click", () => swapMerge(i, i + 1, "down"));
      li.append(label, up, down);
      return li;
    }),
  );
  $("btn-merge-do").disabled = mergeOrder.filter((e) => e.on).length < 2;
  if (focus) {
    const [at, dir] = focus;
    const li = list.children[at];
    const buttons = li?.querySelectorAll("button");
    const target = dir === "up" ? buttons?.[0] : buttons?.[1];
    (target && !target.disabled ? target : li?.querySelector("input"))?.focus();
  }
}

function swapMerge(a, b, dir) {
  if (b < 0 || b >= mergeOrder.length) return;
  [mergeOrder[a], mergeOrder[b]] = [mergeOrder[b], mergeOrder[a]];
  renderMergeList([b, dir]);
}

// ---- Wiring ----

function wire() {
  const fileInput = $("file-input");
  const pickFiles = () => {
    fileInput.value = "";
    fileInput.click();
  };
  $("btn-open").addEventListener("click", pickFiles);
  $("btn-open-empty").addEventListener("click", pickFiles);
  fileInput.addEventListener("change", () => {
    if (fileInput.files?.length) openFileList(fileInput.files);
  });

  $("btn-merge").addEventListener("click", openMergeDialog);
  $("btn-merge-cancel").addEventListener("click", () => $("merge-dialog").close());
  $("btn-merge-do").addEventListener("click", () => {
    $("merge-dialog").close();
    mergeDocs(mergeOrder.filter((e) => e.on).map((e) => e.id));
  });

  $("btn-settings").addEventListener("click", () => {
    syncSettings();
    $("settings-dialog").showModal();
  });
  $("btn-settings-close").addEventListener("click", () => $("settings-dialog").close());
  $("set-lang").addEventListener("change", (e) => setLanguage(e.target.value));
  for (const v of ["system", "light", "dark"]) $(`set-theme-${v}`).addEventListener("change", () => setTheme(v));
  $("link-legal").addEventListener("click", () => host.openUrl("legale", state.lang));
  $("link-updates").addEventListener("click", () => host.openUrl("aggiornamenti", state.lang));
  $("link-write").addEventListener("click", () => host.openUrl("scrivici", state.lang));

  $("btn-confirm-yes").addEventListener("click", () => $("confirm-dialog").close("yes"));
  $("btn-confirm-no").addEventListener("click", () => $("confirm-dialog").close("no"));

  $("btn-archive").addEventListener("click", () => toggleArchive());
  $("btn-archive-close").addEventListener("click", () => toggleArchive(false));
  $("btn-archive-refresh").addEventListener("click", () => refreshArchive());
  $("btn-archive-reveal").addEventListener("click", () => host.archiveReveal().catch(() => {}));
  $("archive-panel").addEventListener("keydown", (e) => {
    if (e.key !== "Escape" || e.defaultPrevented) return;
    e.preventDefault();
    toggleArchive(false);
  });

  $("btn-save").addEventListener("click", () => saveDoc());
  $("btn-keep").addEventListener("click", () => archiveDoc());
  $("btn-dismiss").addEventListener("click", () => showMessage("idle", ""));
  $("btn-cancel-job").addEventListener("click", cancelJob);

  $("btn-select-all").addEventListener("click", () => setSelection(currentDoc()?.pages.map((p) => p.key) ?? []));
  $("btn-select-none").addEventListener("click", () => setSelection([]));
  $("btn-rotate-left").addEventListener("click", () => rotateKeys(selectedKeys(), -90));
  $("btn-rotate-right").addEventListener("click", () => rotateKeys(selectedKeys(), 90));
  $("btn-delete").addEventListener("click", () => removeKeys(selectedKeys()));
  $("btn-extract").addEventListener("click", () => extractKeys(selectedKeys()));
  $("btn-duplicate").addEventListener("click", () => duplicateKeys(selectedKeys()));
  pageView.wire();
  $("btn-blank").addEventListener("click", () => insertBlank());
  $("btn-split").addEventListener("click", openSplitDialog);
  for (const id of ["split-mode-every", "split-mode-selected", "split-every"]) $(id).addEventListener("input", renderSplitPreview);
  $("btn-split-cancel").addEventListener("click", () => $("split-dialog").close());
  for (const [id, where] of [["btn-split-save", "save"], ["btn-split-archive", "archive"]]) {
    $(id).addEventListener("click", () => {
      const options = splitOptions();
      $("split-dialog").close();
      splitDoc(options, where);
    });
  }
  $("btn-undo").addEventListener("click", undo);
  $("btn-redo").addEventListener("click", redo);

  const nameInput = $("doc-name");
  nameInput.addEventListener("change", () => {
    const doc = currentDoc();
    if (!doc) return;
    const v = nameInput.value.trim();
    if (v) doc.name = v;
    nameInput.value = doc.name;
    renderAll();
  });
  nameInput.addEventListener("keydown", (e) => {
    if (e.key === "Enter") nameInput.blur();
  });

  for (const type of ["pointerover", "focusin"]) {
    $("pages").addEventListener(type, (e) => {
      const card = e.target.closest?.(".page");
      if (card) cards.addActions(card);
    });
  }
  setupGrid($("pages"), {
    keys: () => currentDoc()?.pages.map((p) => p.key) ?? [],
    selected: () => currentDoc()?.selected ?? new Set(),
    get focusKey() {
      return state.focusKey;
    },
    setFocus(key, focus) {
      state.focusKey = key;
      cards.setFocus(key, focus);
    },
    columns: () => cards.columns(),
    rows: () => cards.rowsShown(),
    dragging: (keys) => cards.setDragging(keys),
    keyOf: (card) => cards.keyOf(card),
    select,
    selectAll: () => setSelection(currentDoc()?.pages.map((p) => p.key) ?? []),
    selectNone: () => setSelection([]),
    move: moveTo,
    rotate: rotateKeys,
    remove: removeKeys,
    view: (key) => pageView.open(key),
    cardAction(key, act) {
      const keys = new Set([key]);
      if (act === "rotl") rotateKeys(keys, -90);
      else if (act === "rotr") rotateKeys(keys, 90);
      else if (act === "del") removeKeys(keys);
    },
  });

  // Files dropped from the desktop. In a browser they come as File objects;
  // inside the host a file manager's drag shows only its text/uri-list, and
  // the host takes the drop and opens the files through window.quibraOpen.
  // A drag that starts in the page (a link, selected text) is not one.
  let depth = 0;
  let inPage = false;
  document.addEventListener("dragstart", () => (inPage = true));
  document.addEventListener("dragend", () => (inPage = false));
  const hasFiles = (e) => {
    const types = [...(e.dataTransfer?.types ?? [])];
    return !inPage && (types.includes("Files") || (state.native && types.includes("text/uri-list")));
  };
  window.addEventListener("dragenter", (e) => {
    if (!hasFiles(e)) return;
    depth++;
    $("drop-overlay").hidden = false;
  });
  window.addEventListener("dragleave", (e) => {
    if (!hasFiles(e)) return;
    depth = Math.max(0, depth - 1);
    if (!depth) $("drop-overlay").hidden = true;
  });
  window.addEventListener("dragover", (e) => {
    if (hasFiles(e)) e.preventDefault();
  });
  window.addEventListener("drop", (e) => {
    depth = 0;
    $("drop-overlay").hidden = true;
    if (!hasFiles(e)) return;
    e.preventDefault();
    if (e.dataTransfer.files.length) openFileList(e.dataTransfer.files);
  });

  document.addEventListener("keydown", (e) => {
    if (!(e.ctrlKey || e.metaKey) || e.altKey || e.defaultPrevented || document.querySelector("dialog[open]")) return;
    const k = e.key.toLowerCase();
    if (k === "o") {
      e.preventDefault();
      pickFiles();
      return;
    }
    // Undo and redo wherever the focus is, but in a text field, whose own
    // undo they are there.
    if (e.target.closest?.("input, textarea, select")) return;
    if (k === "z" && !e.shiftKey) undo();
    else if ((k === "z" && e.shiftKey) || (k === "y" && !e.shiftKey)) redo();
    else return;
    e.preventDefault();
  });
}

function hideHostOnly() {
  for (const el of document.querySelectorAll("[data-host-only]")) el.hidden = !state.native;
}

// ---- Test hook (testhook.js) ----

// The large view of page i at a zoom, for the test hook; resolves when drawn.
const showPageView = (i, zoom) => pageView.showAt(i, zoom);

installTestHook({
  ready,
  engineReady: () => engine.ready(),
  engineStats: () => ({ memory: engine.memory, workers: engine.started }),
  openFileList,
  state,
  wb,
  jobs,
  host,
  thumbs,
  t: (key, vars) => t(key, vars),
  openEncoded,
  showDoc,
  closeDoc,
  setSelection,
  rotateKeys,
  removeKeys,
  moveTo,
  undo,
  redo,
  duplicateKeys,
  showPageView,
  closePageView: () => pageView.close(),
  splitDoc,
  insertBlank,
  mergeDocs,
  extractKeys,
  saveDoc,
  archiveDoc,
  refreshArchive,
  openFromArchive,
  deleteFromArchive,
  toggleArchive,
  setTheme,
  setLanguage,
});

// ---- Start ----

async function boot() {
  state.native = host.isNative();
  document.documentElement.classList.toggle("native", state.native);
  const prefs = await withTimeout(host.loadPrefs(), 3000, {});
  const langs = navigator.languages?.length ? navigator.languages : [navigator.language];
  state.lang = pickLang(prefs["quibra-lang"], langs);
  state.theme = ["light", "dark"].includes(prefs["quibra-theme"]) ? prefs["quibra-theme"] : "system";
  t = makeT(state.lang);
  applyTheme();
  applyTexts();
  hideHostOnly();
  wire();
  renderAll();
  renderArchive();
  // The engine compiles its WebAssembly meanwhile, so the first file opens at once.
  engine.start();
}

// The page must never stay invisible, whatever happens at start.
const reveal = setTimeout(() => document.documentElement.classList.remove("booting"), 4000);
boot()
  .catch((e) => {
    console.error(e);
    showMessage("error", errorText(e));
  })
  .finally(() => {
    clearTimeout(reveal);
    document.documentElement.classList.remove("booting");
    markReady();
  });
