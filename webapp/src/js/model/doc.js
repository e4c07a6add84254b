// The workbench's documents and their edits, without the DOM: opened files
// (sources), the documents made of their pages, selection, undo and redo, merge and
// extract. The page renders what this holds; the tests drive it in Node.

import { normRotation, moveKeys, extractName, pdfName, clickSelection } from "./model.js";
import { interleavePages, reverseKeys } from "./scans.js";
import { sameInfo } from "./docinfo.js";
import { entryBetween, applyEntry, entryPages } from "./history.js";
import { croppedSize, checkMargins, normCrop, unturnMargins, turnMargins } from "./crop.js";

const UNDO_DEPTH = 100;
const A4 = [595.28, 841.89];

// A page turned: made field by field, as its kind of object is known, since
// a spread copy of 100,000 pages held the page's thread for a third of a
// second.
function turned(p, rotation) {
  if (p.crop) return { ...p, rotation };
  return p.blank
    ? { key: p.key, src: p.src, index: p.index, rotation, blank: p.blank }
    : { key: p.key, src: p.src, index: p.index, rotation };
}

// A page with this crop (margins of the page as drawn, or null for none).
function cropped(p, crop) {
  const next = { ...p };
  if (crop) next.crop = crop;
  else delete next.crop;
  return next;
}

export class Workbench {
  constructor() {
    // id -> {id, name, pageCount, sizes, file, password}: `file` (a Blob)
    // and `password` open it again should the engine have to start afresh.
    this.sources = new Map();
    // {id, name, pages: [{key, src, index, rotation}], selected: Set, anchor,
    // undo: [], redo: []}; undo and redo hold entries of what each edit
    // changed (history.js), the newest last.
    this.docs = [];
    this.currentId = null;
    this.focusKey = null;
    this.serial = 0;
    // A document's properties as the user set them ({title, author,
    // subject, keywords}), by the page list they go with: undo and redo
    // bring back a page list, and its properties with it.
    this.infos = new WeakMap();
  }

  newId(prefix) {
    return `${prefix}${++this.serial}`;
  }

  // A page's key: a number, unique among all pages. A large document's
  // selection is a set of 100,000 keys; made of strings, building it held
  // the page's thread for half a second.
  newKey() {
    return ++this.serial;
  }

  current() {
    return this.docs.find((d) => d.id === this.currentId) ?? null;
  }

  doc(id) {
    return this.docs.find((d) => d.id === id) ?? null;
  }

  // A new source id, for the engine to open before the source is added.
  reserveSource() {
    return this.newId("s");
  }

  // Adds an opened file and a document of all its pages; returns the document.
  // `sizes`: the first pages' [width, height] in points as shown, when
  // known; setSizes() gives the others. They are kept as pairs in one typed
  // array: 100,000 small arrays weigh on the page's memory and collector.
  // `file` and `password`: what opens it again (see sources).
  addSource(id, name, pageCount, sizes = null, { file = null, password = "" } = {}) {
    const packed = new Float32Array(2 * pageCount);
    (sizes ?? []).slice(0, pageCount).forEach(([w, h], i) => packed.set([w, h], 2 * i));
    this.sources.set(id, { id, name, pageCount, sizes: packed, file, password });
    const pages = [];
    for (let i = 0; i < pageCount; i++) pages.push({ key: this.newKey(), src: id, index: i, rotation: 0 });
    return this.addDoc(pdfName(name), pages);
  }

  addDoc(name, pages) {
    const doc = { id: this.newId("d"), name, pages, selected: new Set(), anchor: null, undo: [], redo: [] };
    this.docs.push(doc);
    this.show(doc.id);
    return doc;
  }

  show(id) {
    const doc = this.doc(id);
    if (!doc) return false;
    this.currentId = id;
    this.focusKey = doc.pages[0]?.key ?? null;
    return true;
  }

  // Renames a document; a blank name keeps the old one. Returns the name
  // it has.
  rename(id, name) {
    const doc = this.doc(id);
    if (!doc) return "";
    const v = String(name).trim();
    if (v) doc.name = v;
    return doc.name;
  }

  // Closes a document; returns the ids of the sources nothing uses any more
  // (forgotten here; the caller frees them in the engine).
  close(id) {
    const at = this.docs.findIndex((d) => d.id === id);
    if (at < 0) return [];
    this.docs.splice(at, 1);
    if (this.currentId === id) {
      const next = this.docs[Math.min(at, this.docs.length - 1)];
      this.currentId = next?.id ?? null;
      this.focusKey = next?.pages[0]?.key ?? null;
    }
    return this.release();
  }

  // Closes every document that shows a page of this source, or had one in
  // its undo or redo history (either would bring it back), and forgets the source.
  // Returns the closed documents' names and the sources nothing uses now.
  dropSource(src) {
    const uses = (d) => [d.pages, ...[...d.undo, ...d.redo].map(entryPages)].some((list) => list.some((p) => p.src === src));
    const names = [];
    const released = [];
    for (const d of this.docs.filter(uses)) {
      names.push(d.name);
      released.push(...this.close(d.id));
    }
    this.sources.delete(src);
    return { names, released: [...released, ...this.release()] };
  }

  release() {
    const used = new Set();
    for (const d of this.docs) {
      for (const p of d.pages) if (p.src) used.add(p.src);
      for (const entry of [...d.undo, ...d.redo]) for (const p of entryPages(entry)) if (p.src) used.add(p.src);
    }
    const gone = [...this.sources.keys()].filter((id) => !used.has(id));
    for (const id of gone) this.sources.delete(id);
    return gone;
  }

  // ---- Page edits on the current document; each can be undone ----

  // `sameKeys`: the edit keeps every page (a rotation), so the selection
  // and the focus need no tidying, a pass over every page fewer.
  edit(change, sameKeys = false, doc = this.current()) {
    if (!doc) return false;
    const next = change(doc.pages);
    if (this.infos.has(doc.pages)) this.infos.set(next, this.infos.get(doc.pages));
    this.remember(doc, next);
    if (!sameKeys) this.tidy(doc);
    return true;
  }

  // `next` becomes the document's page list, and undo can bring back the
  // one it replaces. A new edit forks the history: what was undone cannot
  // come back.
  remember(doc, next) {
    doc.undo.push(this.entry(next, doc.pages));
    if (doc.undo.length > UNDO_DEPTH) doc.undo.shift();
    doc.pages = next;
    doc.redo = [];
  }

  // What turns the list `now` back into `before`, with the properties that
  // went with `before`.
  entry(now, before) {
    const entry = entryBetween(now, before);
    entry.info = this.infos.get(before) ?? null;
    return entry;
  }

  // The list an entry brings back, from the current one, with its properties.
  restore(doc, entry) {
    const list = applyEntry(entry, doc.pages);
    if (entry.info) this.infos.set(list, entry.info);
    return list;
  }

  tidy(doc) {
    const present = new Set(doc.pages.map((p) => p.key));
    for (const k of doc.selected) if (!present.has(k)) doc.selected.delete(k);
    if (!present.has(this.focusKey)) this.focusKey = doc.pages[0]?.key ?? null;
  }

  rotate(keys, delta) {
    if (!keys.size) return false;
    return this.edit((pages) => pages.map((p) => (keys.has(p.key) ? turned(p, normRotation(p.rotation + delta)) : p)), true);
  }

  remove(keys) {
    const doc = this.current();
    if (!doc || !keys.size) return false;
    const firstGone = doc.pages.findIndex((p) => keys.has(p.key));
    if (firstGone < 0) return false;
    this.edit((pages) => pages.filter((p) => !keys.has(p.key)));
    // The focus stays near where the pages were.
    this.focusKey = doc.pages[Math.min(firstGone, doc.pages.length - 1)]?.key ?? null;
    return true;
  }

  // Moves the pages so that they stand before the page at `before`. Returns
  // the new place of the first moved page, or -1 when nothing changed.
  moveTo(keys, before) {
    const doc = this.current();
    if (!doc || !keys.size) return -1;
    const next = moveKeys(doc.pages, keys, before);
    if (next.every((p, i) => p === doc.pages[i])) return -1;
    this.edit(() => next);
    return doc.pages.findIndex((p) => keys.has(p.key));
  }

  // A copy of each of these pages right after it.
  duplicate(keys) {
    if (!keys.size) return false;
    return this.edit((pages) => pages.flatMap((p) => (keys.has(p.key) ? [p, { ...p, key: this.newKey() }] : [p])));
  }

  // The selected pages in reverse order, each in another's place (a pass
  // of scans that came out last page first).
  reverse(keys) {
    const doc = this.current();
    if (!doc || doc.pages.filter((p) => keys.has(p.key)).length < 2) return false;
    return this.edit((pages) => reverseKeys(pages, keys), true);
  }

  // ---- Document properties ----

  // The properties the user set for a document, or null: then a save keeps
  // those of its first file.
  infoOf(doc = this.current()) {
    return doc ? (this.infos.get(doc.pages) ?? null) : null;
  }

  // Sets a document's properties ({title, author, subject, keywords}), an
  // edit that undo takes back. False when nothing changed.
  setInfo(info, doc = this.current()) {
    if (!doc || sameInfo(this.infoOf(doc), info)) return false;
    const next = doc.pages.slice();
    this.infos.set(next, { ...info });
    this.remember(doc, next);
    return true;
  }

  // A blank page at `at` (0..length), as large as the page before it (or
  // after it, at the start; A4 in an empty document). Returns its key.
  insertBlank(at) {
    const doc = this.current();
    if (!doc) return null;
    at = Math.max(0, Math.min(doc.pages.length, at));
    const near = doc.pages[at - 1] ?? doc.pages[at];
    const size = near ? this.pageSize(near) : A4;
    const key = this.newKey();
    this.edit((pages) => [...pages.slice(0, at), { key, src: null, index: -1, rotation: 0, blank: size }, ...pages.slice(at)]);
    return key;
  }

  // A page's size in points as shown (turned, cropped), when known.
  pageSize(page) {
    const [w, h] = croppedSize(this.drawnSize(page) ?? A4, page.crop);
    return page.rotation % 180 ? [h, w] : [w, h];
  }

  // A page's whole size in points as the engine draws it (unturned by the
  // user, uncropped); null when not known yet.
  drawnSize(page) {
    if (page.blank) return page.blank;
    const sizes = this.sources.get(page.src)?.sizes;
    const w = sizes?.[2 * page.index];
    const h = sizes?.[2 * page.index + 1];
    return w > 0 && h > 0 ? [w, h] : null;
  }

  // A page's crop as its margins shown ([top, right, bottom, left] in
  // points, the user's turn applied); zeros when it has none.
  shownCrop(page) {
    return turnMargins(page.crop ?? [0, 0, 0, 0], page.rotation);
  }

  // Crops these pages: `margins` of each page as shown (its turn applied),
  // in points; all zero takes a crop away. One edit, undone at once.
  // Returns {changed} or {error: "invalid" | "tooLarge", key} (the first
  // page they do not fit), nothing changed then.
  crop(keys, margins) {
    const doc = this.current();
    if (!doc || !keys.size) return { changed: 0 };
    const crops = new Map();
    for (const p of doc.pages) {
      if (!keys.has(p.key)) continue;
      const drawn = unturnMargins(margins, p.rotation);
      const error = checkMargins(drawn, this.drawnSize(p) ?? [0, 0]);
      if (error) return { error, key: p.key };
      crops.set(p.key, normCrop(drawn));
    }
    return { changed: this.setCrops(crops) };
  }

  // Gives pages of `doc` (the current one unless given) these crops (Map
  // key -> margins as drawn, or null for none) in one edit; pages whose crop
  // stays as it was are left. Returns how many pages changed.
  setCrops(crops, doc = this.current()) {
    if (!doc || !this.docs.includes(doc)) return 0;
    const same = (a, b) => (a ?? null) === (b ?? null) || (a && b && a.every((v, i) => v === b[i]));
    let changed = 0;
    for (const p of doc.pages) if (crops.has(p.key) && !same(p.crop, crops.get(p.key))) changed++;
    if (!changed) return 0;
    this.edit((pages) => pages.map((p) => (crops.has(p.key) && !same(p.crop, crops.get(p.key)) ? cropped(p, crops.get(p.key)) : p)), true, doc);
    return changed;
  }

  // The sizes of a source's pages from `from` on, as [w, h] pairs in a
  // typed array (the engine's answer); a size it could not read stays unknown.
  setSizes(id, from, pairs) {
    const sizes = this.sources.get(id)?.sizes;
    if (!sizes || from < 0) return;
    sizes.set(pairs.subarray(0, Math.max(0, sizes.length - 2 * from)), 2 * from);
  }

  undo() {
    const doc = this.current();
    if (!doc || !doc.undo.length) return false;
    const before = this.restore(doc, doc.undo.pop());
    doc.redo.push(this.entry(before, doc.pages));
    doc.pages = before;
    this.tidy(doc);
    return true;
  }

  redo() {
    const doc = this.current();
    if (!doc || !doc.redo.length) return false;
    const after = this.restore(doc, doc.redo.pop());
    doc.undo.push(this.entry(after, doc.pages));
    if (doc.undo.length > UNDO_DEPTH) doc.undo.shift();
    doc.pages = after;
    this.tidy(doc);
    return true;
  }

  // ---- Selection ----

  selectedKeys(doc = this.current()) {
    return doc ? new Set(doc.pages.filter((p) => doc.selected.has(p.key)).map((p) => p.key)) : new Set();
  }

  select(key, mode) {
    const doc = this.current();
    if (!doc) return;
    doc.selected = clickSelection(doc.pages, doc.selected, doc.anchor, key, mode);
    if (mode !== "range") doc.anchor = key;
  }

  setSelection(keys) {
    const doc = this.current();
    if (doc) doc.selected = new Set(keys);
  }

  // Keys of the pages at these 0-based places of the current document.
  keysAt(positions) {
    const doc = this.current();
    if (!doc) return new Set();
    const list = Array.isArray(positions) ? positions : [positions];
    return new Set(list.map((i) => doc.pages[i]?.key).filter(Boolean));
  }

  // ---- New documents ----

  // A document of all pages of these documents, in this order; null when
  // fewer than two exist.
  merge(ids, name) {
    const chosen = ids.map((id) => this.doc(id)).filter(Boolean);
    if (chosen.length < 2) return null;
    const pages = chosen.flatMap((d) => d.pages.map((p) => ({ ...p, key: this.newKey() })));
    return this.addDoc(name, pages);
  }

  // A two-sided document from two passes of a scanner: the pages of
  // `frontsId` and `backsId` alternating (see interleavePages). Null unless
  // both exist and differ.
  interleave(frontsId, backsId, name, backsReversed = true) {
    const fronts = this.doc(frontsId);
    const backs = this.doc(backsId);
    if (!fronts || !backs || fronts === backs) return null;
    const pages = interleavePages(fronts.pages, backs.pages, backsReversed).map((p) => ({ ...p, key: this.newKey() }));
    return this.addDoc(name, pages);
  }

  // A document of these pages of the current one; null when there are none.
  extract(keys) {
    const from = this.current();
    if (!from) return null;
    const positions = [];
    const pages = [];
    from.pages.forEach((p, i) => {
      if (keys.has(p.key)) {
        positions.push(i + 1);
        pages.push({ ...p, key: this.newKey() });
      }
    });
    if (!pages.length) return null;
    return this.addDoc(extractName(from.name, positions), pages);
  }

  // The current document cut into parts: every `every` pages, or before
  // each page whose key is in `at` (a Set). Returns [{name, pages}], named
  // after the pages each holds; [] without a document.
  splitParts({ every = 0, at = null } = {}) {
    const doc = this.current();
    if (!doc || !doc.pages.length) return [];
    const starts = [0];
    doc.pages.forEach((p, i) => {
      if (i === 0) return;
      if (every > 0 ? i % every === 0 : at?.has(p.key)) starts.push(i);
    });
    return starts.map((from, k) => {
      const to = starts[k + 1] ?? doc.pages.length;
      const positions = [];
      for (let i = from; i < to; i++) positions.push(i + 1);
      return { name: extractName(doc.name, positions), pages: doc.pages.slice(from, to) };
    });
  }

  // File names of the sources of a page list, for the merged bookmarks.
  sourceNames(pages) {
    const names = new Map();
    for (const p of pages) if (p.src && !names.has(p.src)) names.set(p.src, this.sources.get(p.src)?.name ?? "");
    return names;
  }
}
