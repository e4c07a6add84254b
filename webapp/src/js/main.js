// The workbench: open PDFs, arrange their pages, merge and extract, then
// save, download or keep the result in the host's archive.

import { LANGS, pickLang, makeT } from "./i18n.js";
import * as host from "./host.js";
import { engine, ThumbnailRenderer } from "./engine.js";
import { Workbench } from "./doc.js";
import { Jobs } from "./jobs.js";
import { base64ToBytes } from "./base64.js";
import { baseName, isPdfBytes, formatSize, formatDate } from "./model.js";
import { setupGrid } from "./grid.js";
import { installTestHook, withTimeout } from "./testhook.js";

// ---- Page contract: defined before anything can fail ----

window.__quibraOccupato = false;
let markReady;
const ready = new Promise((resolve) => (markReady = resolve));
window.quibraOpen = async (files) => {
  await ready;
  return openEncoded(files);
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

class UserError extends Error {}

function errorText(e) {
  return host.errorText(e) || t("unknownError");
}

// ---- Sources and documents ----

function currentDoc() {
  return wb.current();
}

// Hands the bytes to the engine; a document that needs a password asks for
// it until the right one is given or the user gives up.
// `bytes`: a Uint8Array, or a File read by the engine itself.
async function openBytes(name, bytes) {
  const head = bytes instanceof Blob ? new Uint8Array(await bytes.slice(0, 1030).arrayBuffer()) : bytes;
  if (!isPdfBytes(head)) throw new UserError(t("notPdf", { name }));
  const src = wb.reserveSource();
  let opened;
  try {
    opened = await engine.open(src, bytes);
  } catch (e) {
    if (e?.code !== "password") throw openError(name, e);
    opened = await askPassword(src, name);
  }
  const doc = wb.addSource(src, name, opened.pages, opened.sizes);
  // The first screen's thumbnails are asked for now: the engine draws them
  // while this thread builds the page cards.
  const source = wb.sources.get(src);
  for (let i = 0; i < Math.min(EAGER_THUMBS, opened.pages); i++) thumbs.url(source, i).catch(() => {});
  // The other pages' sizes (for blank pages inserted beside them) once the
  // first screen is drawn.
  if (opened.sizes.length < opened.pages) {
    afterFirstScreen(doc)
      .then(() => engine.sizes(src, opened.sizes.length))
      .then((rest) => source.sizes.push(...rest))
      .catch(() => {});
  }
  return doc;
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
      return await engine.unlock(src, password);
    } catch (e) {
      if (e?.code !== "password") throw openError(name, e);
      wrong = true;
    }
  }
}

// Opens a batch; reports what opened and the first failure. Returns the ids
// of the new documents.
async function openBatch(items) {
  const opened = [];
  const errors = [];
  for (const item of items) {
    if (!state.busy) showProgress(t("opening", { name: item.name }), null);
    try {
      const bytes = await item.bytes();
      opened.push(await openBytes(item.name, bytes));
    } catch (e) {
      errors.push(e instanceof UserError ? e.message : t("openFailed", { name: item.name, error: errorText(e) }));
    }
    renderAll();
  }
  if (!state.busy) $("progress").hidden = true;
  if (errors.length) showMessage("error", errors.join(" "));
  else if (opened.length === 1) showMessage("success", t("opened", { name: opened[0].name }));
  else if (opened.length > 1) showMessage("success", t("openedMany", { n: opened.length }));
  else if (!state.busy) showMessage("idle", "");
  return opened.map((d) => d.id);
}

function openEncoded(files) {
  const list = Array.isArray(files) ? files : [];
  return openBatch(
    list.map((f) => ({
      name: typeof f?.name === "string" && f.name ? f.name : "documento.pdf",
      bytes: async () => base64ToBytes(typeof f?.b64 === "string" ? f.b64 : ""),
    })),
  );
}

function openFileList(fileList) {
  return openBatch([...fileList].map((f) => ({ name: f.name, bytes: async () => f })));
}

function closeDoc(id) {
  releaseSources(wb.close(id));
  renderAll();
}

// A worker that died (out of memory, say) took every opened file with it:
// the documents cannot be drawn or saved any more, so they are closed and the
// user is told, rather than failing one by one later.
engine.onLost = (e) => {
  const had = state.docs.length;
  for (const doc of [...state.docs]) for (const id of wb.close(doc.id)) thumbs.drop(id);
  renderAll();
  if (had) showMessage("error", t("engineLost", { error: errorText(e) }));
};

// Frees the files that no document (nor its undo history) uses any more.
function releaseSources(ids) {
  for (const id of ids) {
    thumbs.drop(id);
    engine.close(id);
  }
}

// ---- Page operations (on the current document) ----

function rotateKeys(keys, delta) {
  if (wb.rotate(keys, delta)) renderWorkspace();
}

function removeKeys(keys) {
  if (wb.remove(keys)) renderWorkspace();
}

function moveTo(keys, before) {
  const at = wb.moveTo(keys, before);
  if (at < 0) return;
  renderWorkspace();
  announce(t("movedTo", { n: at + 1 }));
}

function undo() {
  if (wb.undo()) renderWorkspace();
}

function duplicateKeys(keys) {
  if (wb.duplicate(keys)) renderWorkspace();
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
  return key;
}

function selectedKeys(doc = currentDoc()) {
  return wb.selectedKeys(doc);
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

// The page cards' icons: a span drawn by the style sheet. A document may
// have thousands of cards, and each SVG <use> costs a copy of its symbol.
function glyph(name) {
  const span = document.createElement("span");
  span.className = `icon glyph glyph-${name}`;
  span.setAttribute("aria-hidden", "true");
  return span;
}

function showDoc(id) {
  if (!wb.show(id)) return false;
  renderAll();
  return true;
}

const cardCache = new Map(); // page key -> element
let thumbObserver = null;

function renderWorkspace() {
  const doc = currentDoc();
  $("empty-state").hidden = Boolean(doc);
  $("doc-view").hidden = !doc;
  const grid = $("pages");
  if (!doc) {
    grid.replaceChildren();
    cardCache.clear();
    renderControls();
    return;
  }
  const nameInput = $("doc-name");
  if (document.activeElement !== nameInput) nameInput.value = doc.name;
  const sel = selectedKeys(doc).size;
  $("doc-info").textContent = sel
    ? `${t("pages", { n: doc.pages.length })} · ${t("selectedCount", { n: sel })}`
    : t("pages", { n: doc.pages.length });
  $("doc-empty").hidden = doc.pages.length > 0;
  grid.setAttribute("aria-label", t("pagesOf", { name: doc.name }));

  if (!doc.pages.some((p) => p.key === state.focusKey)) state.focusKey = doc.pages[0]?.key ?? null;
  const hadFocus = grid.contains(document.activeElement);
  const present = new Set();
  const cards = doc.pages.map((page, pos) => {
    present.add(page.key);
    return updateCard(cardFor(page, pos), doc, page, pos);
  });
  for (const k of cardCache.keys()) if (!present.has(k)) cardCache.delete(k);
  const marker = grid.querySelector(".drop-marker");
  const shown = grid.querySelector("li.page");
  const token = ++cardsToken;
  if ((!shown || !present.has(shown.dataset.key)) && cards.length > FIRST_CARDS) {
    // A document of thousands of pages, newly shown: its first cards now,
    // the others once the first screen is drawn, so that laying them all
    // out does not hold its first thumbnails back.
    grid.replaceChildren(...cards.slice(0, FIRST_CARDS));
    afterFirstScreen(doc).then(() => {
      if (token === cardsToken) grid.append(...cards.slice(FIRST_CARDS));
    });
  } else placeCards(grid, cards, marker);
  if (marker) grid.append(marker);
  if (hadFocus && state.focusKey) cardCache.get(state.focusKey)?.focus({ preventScroll: false });
  renderDocListCounts();
  renderControls();
}

// Puts `cards` in the grid in order, moving only those out of place: a
// rotation or a selection moves none, a deletion removes its own. Putting
// back all of a large document's cards took a fifth of a second per edit.
function placeCards(grid, cards, marker) {
  const wanted = new Set(cards);
  for (const el of [...grid.children]) if (el !== marker && !wanted.has(el)) el.remove();
  let at = grid.firstElementChild;
  for (const card of cards) {
    if (at === card) at = at.nextElementSibling;
    else grid.insertBefore(card, at);
  }
}

function renderDocListCounts() {
  for (const li of $("doc-list").children) {
    const doc = state.docs.find((d) => d.id === li.dataset.docId);
    if (!doc) continue;
    li.querySelector(".doc-sub").textContent = t("pages", { n: doc.pages.length });
    li.querySelector(".doc-title").textContent = doc.name;
  }
}

// Cards put in at once when a large document is shown; see renderWorkspace.
const FIRST_CARDS = 160;
let cardsToken = 0;

// Resolves once the first screen's thumbnails are in and had a chance to be
// painted, or after a second at most.
function afterFirstScreen(doc) {
  const first = doc.pages
    .slice(0, FIRST_SCREEN)
    .filter((p) => !p.blank && state.sources.has(p.src))
    .map((p) => thumbs.url(state.sources.get(p.src), p.index));
  const drawn = Promise.allSettled(first).then(
    // A frame for the painting, where there are frames (a hidden window has none).
    () => new Promise((resolve) => {
      requestAnimationFrame(() => setTimeout(resolve, 0));
      setTimeout(resolve, 100);
    }),
  );
  return Promise.race([drawn, new Promise((resolve) => setTimeout(resolve, 1000))]);
}

// Thumbnails of the first pages are drawn at once; the others when they
// scroll into view.
const EAGER_THUMBS = 24;
const FIRST_SCREEN = 12;

function cardFor(page, pos) {
  let el = cardCache.get(page.key);
  if (el) return el;
  el = document.createElement("li");
  el.className = "page";
  el.setAttribute("role", "option");
  el.dataset.key = page.key;
  el.id = `page-${page.key}`;
  const thumb = document.createElement("div");
  thumb.className = "thumb";
  const ph = document.createElement("div");
  ph.className = "placeholder";
  thumb.append(ph);
  const caption = document.createElement("div");
  caption.className = "caption";
  caption.innerHTML = '<span class="num"></span><span class="src"></span>';
  const check = document.createElement("span");
  check.className = "check";
  check.setAttribute("aria-hidden", "true");
  check.append(glyph("check"));
  el.append(check, thumb, caption);
  cardCache.set(page.key, el);
  el._page = page;
  if (pos < EAGER_THUMBS) loadThumb(el);
  else observeThumb(el);
  return el;
}

// A card's rotate and delete buttons, made when the pointer or the focus
// first comes to it: a large document has thousands of cards.
function addCardActions(el) {
  if (el.querySelector(".card-actions")) return;
  const actions = document.createElement("div");
  actions.className = "card-actions";
  actions.setAttribute("aria-hidden", "true");
  for (const [act, label] of [
    ["rotl", "rotateLeft"],
    ["rotr", "rotateRight"],
    ["del", "deletePages"],
  ]) {
    const b = document.createElement("button");
    b.type = "button";
    b.tabIndex = -1;
    b.dataset.act = act;
    b.title = t(label);
    b.append(glyph(act));
    actions.append(b);
  }
  el.append(actions);
}

function updateCard(el, doc, page, pos) {
  const src = state.sources.get(page.src);
  const selected = doc.selected.has(page.key);
  // An edit touches few cards of thousands: a card whose state is as last
  // shown is left alone.
  const focused = page.key === state.focusKey;
  const sig = `${pos}|${page.rotation}|${selected}|${focused}|${src?.name ?? ""}|${state.lang}`;
  if (el._sig === sig) return el;
  el._sig = sig;
  el.dataset.pos = String(pos);
  el.dataset.src = page.src;
  el.dataset.index = String(page.index);
  el.dataset.rotation = String(page.rotation);
  el.setAttribute("aria-selected", String(selected));
  el.tabIndex = focused ? 0 : -1;
  const parts = [t("pageLabel", { n: pos + 1 }), page.blank ? t("blankPage") : t("pageFrom", { p: page.index + 1, name: src?.name ?? "" })];
  if (page.rotation) parts.push(t("rotated", { deg: page.rotation }));
  el.setAttribute("aria-label", parts.join(", "));
  el.querySelector(".num").textContent = String(pos + 1);
  el.querySelector(".src").textContent = page.blank ? t("blankPage") : `${baseName(src?.name ?? "")} · ${page.index + 1}`;
  const shown = el.querySelector(".thumb > *");
  shown.style.transform = page.rotation ? `rotate(${page.rotation}deg)` : "";
  return el;
}

function observeThumb(el) {
  if (!thumbObserver) {
    thumbObserver = new IntersectionObserver(
      (entries) => {
        for (const entry of entries) {
          if (!entry.isIntersecting) continue;
          thumbObserver.unobserve(entry.target);
          loadThumb(entry.target);
        }
      },
      { root: $("pages"), rootMargin: "300px" },
    );
  }
  thumbObserver.observe(el);
}

async function loadThumb(el) {
  const page = el._page;
  const src = state.sources.get(page.src);
  if (!src && !page.blank) return;
  const holder = el.querySelector(".thumb");
  try {
    const url = page.blank ? await blankThumb(page.blank) : await thumbs.url(src, page.index, () => el.isConnected);
    const img = document.createElement("img");
    img.alt = "";
    img.draggable = false;
    img.src = url;
    img.style.transform = holder.firstElementChild.style.transform;
    holder.replaceChildren(img);
  } catch (e) {
    // Closed, or put aside before its turn (a card made anew asks again).
    if (e?.message === "closed" || e?.message === "stale") return;
    const ph = holder.querySelector(".placeholder");
    if (ph) ph.textContent = t("noPreview");
  }
}

// ---- Large view of a page ----

const view = { key: null, zoom: 1, serial: 0, url: null, size: null };
const ZOOMS = [0.5, 0.75, 1, 1.5, 2, 3, 4];

function openPageView(key) {
  const doc = currentDoc();
  if (!doc || !doc.pages.some((p) => p.key === key)) return false;
  view.key = key;
  view.zoom = 1;
  const dlg = $("page-view");
  if (!dlg.open) dlg.showModal();
  renderPageView();
  return true;
}

function stepPageView(step) {
  const doc = currentDoc();
  const at = doc?.pages.findIndex((p) => p.key === view.key) ?? -1;
  const next = doc?.pages[at + step];
  if (!next) return;
  view.key = next.key;
  state.focusKey = next.key;
  renderPageView();
}

function zoomPageView(zoom) {
  view.zoom = Math.max(ZOOMS[0], Math.min(ZOOMS[ZOOMS.length - 1], zoom));
  renderPageView();
}

function zoomStep(dir) {
  const i = ZOOMS.findIndex((z) => z >= view.zoom - 1e-9);
  zoomPageView(ZOOMS[Math.max(0, Math.min(ZOOMS.length - 1, (i < 0 ? ZOOMS.length - 1 : i) + dir))]);
}

// Draws the page for the box the window offers at this zoom; a drawing
// that comes after the user moved on is dropped.
async function renderPageView() {
  const doc = currentDoc();
  const pos = doc?.pages.findIndex((p) => p.key === view.key) ?? -1;
  if (pos < 0) return closePageView();
  const page = doc.pages[pos];
  const src = state.sources.get(page.src);
  const from = page.blank ? t("blankPage") : t("pageFrom", { p: page.index + 1, name: src?.name ?? "" });
  $("page-view-title").textContent = t("viewPage", { n: pos + 1, count: doc.pages.length, from });
  $("zoom-level").textContent = `${Math.round(view.zoom * 100)} %`;
  $("btn-view-prev").disabled = pos === 0;
  $("btn-view-next").disabled = pos === doc.pages.length - 1;
  $("btn-zoom-out").disabled = view.zoom <= ZOOMS[0];
  $("btn-zoom-in").disabled = view.zoom >= ZOOMS[ZOOMS.length - 1];
  const body = $("page-view-body");
  const ratio = Math.min(2, window.devicePixelRatio || 1);
  const fit = Math.max(200, Math.min(body.clientWidth || 800, body.clientHeight || 600) - 32);
  const box = Math.min(6000, Math.round(fit * view.zoom * ratio));
  const serial = ++view.serial;
  let url;
  let size;
  try {
    if (page.blank) {
      const [w, h] = page.blank;
      const scale = box / Math.max(w, h);
      size = [Math.round(w * scale), Math.round(h * scale)];
      url = await blankThumb(page.blank);
    } else {
      const r = await engine.render(page.src, page.index, box);
      const canvas = document.createElement("canvas");
      canvas.width = r.width;
      canvas.height = r.height;
      canvas.getContext("2d").putImageData(new ImageData(r.data, r.width, r.height), 0, 0);
      const blob = await new Promise((resolve) => canvas.toBlob(resolve, "image/png"));
      if (!blob) throw new Error("render");
      url = URL.createObjectURL(blob);
      size = [r.width, r.height];
    }
  } catch (e) {
    if (serial === view.serial) showMessage("error", errorText(e));
    return;
  }
  if (serial !== view.serial || !$("page-view").open) {
    if (!page.blank) URL.revokeObjectURL(url);
    return;
  }
  const img = $("page-view-img");
  const old = view.url;
  view.url = page.blank ? null : url;
  img.src = url;
  if (old) URL.revokeObjectURL(old);
  await img.decode().catch(() => {});
  if (serial !== view.serial) return;
  img.style.width = `${size[0] / ratio}px`;
  img.style.height = `${size[1] / ratio}px`;
  img.style.transform = page.rotation ? `rotate(${page.rotation}deg)` : "";
  view.size = size;
}

function closePageView() {
  const dlg = $("page-view");
  if (dlg.open) dlg.close();
}

// A white page of this size, as an image URL (one per size).
const blankThumbs = new Map();
function blankThumb([w, h]) {
  const key = `${Math.round(w)}x${Math.round(h)}`;
  if (!blankThumbs.has(key)) {
    const scale = 150 / Math.max(w, h);
    const canvas = document.createElement("canvas");
    canvas.width = Math.max(1, Math.round(w * scale));
    canvas.height = Math.max(1, Math.round(h * scale));
    const ctx = canvas.getContext("2d");
    ctx.fillStyle = "#ffffff";
    ctx.fillRect(0, 0, canvas.width, canvas.height);
    blankThumbs.set(
      key,
      new Promise((resolve, reject) =>
        canvas.toBlob((b) => (b ? resolve(URL.createObjectURL(b)) : reject(new Error("thumbnail"))), "image/png"),
      ),
    );
  }
  return blankThumbs.get(key);
}

function renderControls() {
  const doc = currentDoc();
  const sel = selectedKeys(doc).size;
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
  $("btn-view-close").addEventListener("click", closePageView);
  $("btn-view-prev").addEventListener("click", () => stepPageView(-1));
  $("btn-view-next").addEventListener("click", () => stepPageView(1));
  $("btn-zoom-in").addEventListener("click", () => zoomStep(1));
  $("btn-zoom-out").addEventListener("click", () => zoomStep(-1));
  $("btn-zoom-fit").addEventListener("click", () => zoomPageView(1));
  $("page-view").addEventListener("keydown", (e) => {
    if (e.ctrlKey || e.metaKey || e.altKey) return;
    const act = { "+": () => zoomStep(1), "=": () => zoomStep(1), "-": () => zoomStep(-1), 0: () => zoomPageView(1),
      ArrowLeft: () => stepPageView(-1), ArrowRight: () => stepPageView(1), PageUp: () => stepPageView(-1),
      PageDown: () => stepPageView(1) }[e.key];
    if (!act) return;
    e.preventDefault();
    act();
  });
  $("page-view").addEventListener("close", () => {
    view.serial++;
    $("page-view-img").removeAttribute("src");
    if (view.url) URL.revokeObjectURL(view.url);
    view.url = null;
    view.size = null;
    cardCache.get(view.key)?.focus();
  });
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
      if (card) addCardActions(card);
    });
  }
  setupGrid($("pages"), {
    keys: () => currentDoc()?.pages.map((p) => p.key) ?? [],
    selected: () => selectedKeys(),
    get focusKey() {
      return state.focusKey;
    },
    setFocus(key, focus) {
      state.focusKey = key;
      for (const [k, el] of cardCache) el.tabIndex = k === key ? 0 : -1;
      if (focus) cardCache.get(key)?.focus();
    },
    select,
    selectAll: () => setSelection(currentDoc()?.pages.map((p) => p.key) ?? []),
    selectNone: () => setSelection([]),
    move: moveTo,
    rotate: rotateKeys,
    remove: removeKeys,
    undo,
    view: (key) => openPageView(key),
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
    if ((e.ctrlKey || e.metaKey) && e.key.toLowerCase() === "o" && !document.querySelector("dialog[open]")) {
      e.preventDefault();
      pickFiles();
    }
  });
}

function hideHostOnly() {
  for (const el of document.querySelectorAll("[data-host-only]")) el.hidden = !state.native;
}

// ---- Test hook (testhook.js) ----

// The large view of page i at a zoom, for the test hook; resolves when drawn.
async function showPageView(i, zoom) {
  const key = currentDoc()?.pages[i]?.key;
  if (!key || !openPageView(key)) return null;
  view.zoom = zoom;
  await renderPageView();
  return { pos: i, zoom: view.zoom, width: view.size?.[0] ?? 0, height: view.size?.[1] ?? 0 };
}

installTestHook({
  ready,
  engineReady: () => engine.ready(),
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
  duplicateKeys,
  showPageView,
  closePageView,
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
