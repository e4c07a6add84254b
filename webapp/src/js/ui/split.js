// The split dialog: every n pages, before each selected page, or at each
// top-level bookmark; saved as files or kept in the archive.

import { $ } from "./dom.js";
import { bookmarkParts } from "../model/bookmarks.js";

export class SplitDialog {
  // selectedKeys(): the current document's selected pages;
  // split(options, where): the job ("save" or "archive"); outline(src): a
  // source's top-level bookmarks ([{title, page}], the engine's).
  constructor({ wb, text, selectedKeys, split, outline }) {
    this.wb = wb;
    this.t = text;
    this.selectedKeys = selectedKeys;
    this.split = split;
    this.outline = outline;
    // The parts at the bookmarks of the document the dialog is open on.
    this.atBookmarks = [];
  }

  // A document's parts at its sources' top-level bookmarks: [{name, pages}].
  async bookmarkSplit(doc = this.wb.current()) {
    if (!doc) return [];
    const outlines = new Map();
    for (const src of new Set(doc.pages.map((p) => p.src).filter(Boolean))) {
      try {
        outlines.set(src, await this.outline(src));
      } catch {
        // A file whose bookmarks cannot be read marks no part.
      }
    }
    return bookmarkParts(doc.pages, outlines, doc.name).map((r) => ({ name: r.name, pages: doc.pages.slice(r.from, r.to) }));
  }

  wire() {
    $("btn-split").addEventListener("click", () => this.open());
    for (const id of ["split-mode-every", "split-mode-selected", "split-mode-bookmarks", "split-every"]) {
      $(id).addEventListener("input", () => this.renderPreview());
    }
    $("btn-split-cancel").addEventListener("click", () => $("split-dialog").close());
    for (const [id, where] of [["btn-split-save", "save"], ["btn-split-archive", "archive"]]) {
      $(id).addEventListener("click", () => {
        const options = this.options();
        $("split-dialog").close();
        this.split(options, where);
      });
    }
  }

  options() {
    if ($("split-mode-bookmarks").checked) return { parts: this.atBookmarks };
    if ($("split-mode-selected").checked) return { at: this.selectedKeys() };
    return { every: Math.max(1, Math.floor(Number($("split-every").value) || 1)) };
  }

  renderPreview() {
    const options = this.options();
    const n = (options.parts ?? this.wb.splitParts(options)).length;
    $("split-preview").textContent = options.parts && n < 2 ? this.t("splitBookmarksNone") : this.t("splitPreview", { n });
    $("btn-split-save").disabled = $("btn-split-archive").disabled = n < 2;
  }

  async open() {
    const doc = this.wb.current();
    if (!doc) return;
    // The bookmarks are read first: the dialog then shows what each way makes.
    this.atBookmarks = await this.bookmarkSplit(doc);
    if (this.wb.current() !== doc || document.querySelector("dialog[open]")) return;
    const sel = this.selectedKeys().size;
    $("split-mode-selected").disabled = !sel;
    $("split-mode-bookmarks").disabled = this.atBookmarks.length < 2;
    if (sel) $("split-mode-selected").checked = true;
    else $("split-mode-every").checked = true;
    $("split-every").max = String(Math.max(1, doc.pages.length));
    this.renderPreview();
    $("split-dialog").showModal();
  }
}
