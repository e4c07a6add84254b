// window.quibraApp: the page's test hook (see README), and the commands a
// host's Edit menu sends (`edit`). It drives the page through the same
// actions as its controls; main.js hands over the page's parts (files,
// commands, archive, settings, pageView) and what they work on.

import { bytesToBase64, concatBytes } from "../base/base64.js";
import { baseName } from "../model/model.js";
import { makeFixturePdf } from "../engine/fixture.js";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export function withTimeout(promise, ms, fallback) {
  return Promise.race([promise, new Promise((resolve) => setTimeout(() => resolve(fallback), ms))]);
}

// A copy of the state for tests.
function snapshot(state) {
  return {
    lang: state.lang,
    theme: state.theme,
    native: state.native,
    busy: state.busy,
    currentId: state.currentId,
    docs: state.docs.map((d) => ({
      id: d.id,
      name: d.name,
      pageCount: d.pages.length,
      pages: d.pages.map((p) => ({
        src: p.src,
        srcName: state.sources.get(p.src)?.name ?? "",
        index: p.index,
        rotation: p.rotation,
        crop: p.crop ? [...p.crop] : null,
        blank: Boolean(p.blank),
        selected: d.selected.has(p.key),
      })),
    })),
    message: { ...state.message },
    archive: { open: state.archive.open, dir: state.archive.dir, items: state.archive.items.map((i) => ({ ...i })) },
  };
}

export function installTestHook(a) {
  const { state, wb, jobs, host, engine, files, commands, archive, settings, pageView, split, properties, findBar } = a;
  const keysAt = (positions) => wb.keysAt(positions);
  window.quibraApp = {
    version: "1",
    ready: () => a.ready,
    // When window.quibraOpen was called (performance.now(), the first 100 calls).
    arrivals: () => [...a.arrivals],
    engineReady: () => engine.ready(),
    // The engine's memory as it last told it (bytes) and the workers started so far.
    engine: () => ({ memory: engine.memory, workers: engine.started }),
    state: () => snapshot(state),
    text: (key, vars) => a.t(key, vars),
    open: (list) => files.openEncoded(list),
    openFiles: (list) => files.openFileList(list),
    // The file a document's first page came from, as opened (a Blob).
    sourceFile: (docId) => state.sources.get(wb.doc(docId)?.pages[0]?.src)?.file ?? null,
    makeFixture: async (pages = 3, label = "A", options = {}) => ({
      name: `fixture-${label}.pdf`,
      b64: bytesToBase64(makeFixturePdf(pages, label, options)),
    }),
    show: (docId) => commands.showDoc(docId),
    close: (docId) => files.closeDoc(docId ?? state.currentId),
    select: (positions) => commands.setSelection(keysAt(positions)),
    rotate: (i, delta = 90) => commands.rotateKeys(keysAt(i), delta),
    remove: (i) => commands.removeKeys(keysAt(i)),
    move: (from, to) => {
      const doc = wb.current();
      if (!doc || from < 0 || from >= doc.pages.length) return;
      commands.moveTo(keysAt(from), to > from ? to + 1 : to);
    },
    // Find: the pages holding `query` in the current document, marked and the
    // first one shown; resolves to {query, pages, matches, stopped}.
    find: (query) => {
      findBar.open();
      return findBar.run(query);
    },
    findNext: (dir = 1) => findBar.step(dir),
    findState: () => ({ open: findBar.isOpen, running: findBar.running, hits: [...(findBar.hits()?.keys() ?? [])] }),
    // Crop: margins [top, right, bottom, left] in points of each page as
    // shown; null once cropped, else the error said.
    crop: (positions, margins) => commands.cropKeys(keysAt(positions), margins),
    trim: (positions) => commands.trimKeys(keysAt(positions)),
    // The large view's crop mode: a box as fractions of the page shown, kept
    // as a drag would leave it.
    viewCrop: (box) => {
      pageView.startCrop();
      pageView.setBox(box);
      return pageView.applyCrop();
    },
    exportImages: (positions, dpi = 150, where = "save") =>
      commands.exportImages(positions === undefined ? wb.selectedKeys() : keysAt(positions), dpi, where),
    undo: () => commands.undo(),
    redo: () => commands.redo(),
    duplicate: (i) => commands.duplicateKeys(keysAt(i)),
    // The large view of page i; zoom 1 fits the window. Resolves when drawn.
    view: (i, zoom = 1) => pageView.showAt(i, zoom),
    closeView: () => pageView.close(),
    cancel: () => jobs.cancel(),
    // Split: {every: n}, {at: positions} (default: before each selected
    // page) or {bookmarks: true} (at each top-level bookmark).
    split: async (options = {}, where = "save") =>
      commands.splitDoc(
        options.bookmarks
          ? { parts: await split.bookmarkSplit() }
          : options.every
            ? { every: options.every }
            : { at: options.at ? keysAt(options.at) : wb.selectedKeys() },
        where,
      ),
    // The parts Split at bookmarks would make: [{name, pageCount}].
    bookmarkParts: async () => (await split.bookmarkSplit()).map((p) => ({ name: p.name, pageCount: p.pages.length })),
    insertBlank: (at) => commands.insertBlank(at),
    merge: (docIds) => commands.mergeDocs(docIds ?? state.docs.map((d) => d.id)),
    // Reverse the order of these pages (default: the selected ones).
    reverse: (positions) => commands.reverseKeys(positions === undefined ? wb.selectedKeys() : keysAt(positions)),
    // A new two-sided document from a document of fronts and one of backs.
    interleave: (frontsId, backsId, backsReversed = true) => commands.interleaveDocs(frontsId, backsId, backsReversed),
    // The current document's properties as the dialog shows them, and set
    // as the dialog sets them (true when they changed).
    properties: () => (wb.current() ? properties.info(wb.current()) : Promise.resolve(null)),
    setProperties: (values) => properties.set(wb.current(), values),
    extract: (positions) => commands.extractKeys(positions === undefined ? wb.selectedKeys() : keysAt(positions)),
    produce: async () => {
      const doc = wb.current();
      if (jobs.checkDoc(doc)) return null;
      return jobs.run(async () => bytesToBase64(concatBytes(await jobs.produce(doc.pages.slice(), baseName(doc.name), { info: wb.infoOf(doc) }))));
    },
    save: () => commands.saveDoc(),
    archive: () => commands.archiveDoc(),
    archiveList: () => archive.refresh(),
    archiveOpen: (name) => archive.open(name),
    archiveDelete: (name) => archive.remove(name, { ask: false }),
    // Resolves once the thumbnails asked for so far are drawn (for screenshots).
    // Timers only: a hidden window (self-test) may never run animation frames.
    // Gives up after `limit` ms rather than hang a test.
    idle: async (limit = 10000) => {
      const work = (async () => {
        await sleep(50);
        await a.thumbs.settled();
        await sleep(50);
        await Promise.all([...document.querySelectorAll("#pages img")].map((img) => img.decode().catch(() => {})));
        return true;
      })();
      return withTimeout(work, limit, false);
    },
    archiveReveal: () => (state.native ? host.archiveReveal() : Promise.resolve()),
    toggleArchive: (open) => archive.toggle(open),
    // For a host whose Edit menu takes Ctrl+Z / Ctrl+A before the page sees
    // them: handles "undo", "redo" and "selectAll" unless a text field has the focus.
    // Returns true when the page did something with the command.
    edit: (command) => {
      const el = document.activeElement;
      if (el && (el.isContentEditable || /^(INPUT|TEXTAREA|SELECT)$/.test(el.tagName))) return false;
      if (document.querySelector("dialog[open]")) return false;
      const doc = wb.current();
      if (!doc) return false;
      if (command === "undo" && doc.undo.length) {
        commands.undo();
        return true;
      }
      if (command === "redo" && doc.redo.length) {
        commands.redo();
        return true;
      }
      if (command === "selectAll" && doc.pages.length) {
        commands.setSelection(doc.pages.map((p) => p.key));
        return true;
      }
      return false;
    },
    setTheme: (theme) => settings.setTheme(theme),
    setLanguage: (lang) => settings.setLanguage(lang, { ask: false }),
    openUrl: (key) => (state.native ? host.openUrl(key, state.lang) : Promise.resolve()),
  };
}
