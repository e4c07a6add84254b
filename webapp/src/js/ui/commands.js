// The commands on documents, as the toolbar, the grid, the keyboard and the
// test hook give them: each asks the Workbench, then has the page drawn
// again and says what it did in the live status line, for those who do not
// see the cards change. The long ones (save, archive, split) go to the jobs.

import { $ } from "./dom.js";
import { baseName } from "../model/model.js";
import { DEFAULT_DPI } from "../model/imagexport.js";

export class Commands {
  // view: the workspace (render, renderAll); archived(): the archive panel,
  // told that a job put a file in the archive.
  constructor({ wb, text, status, view, jobs, archived }) {
    this.wb = wb;
    this.t = text;
    this.status = status;
    this.view = view;
    this.jobs = jobs;
    this.archived = archived;
  }

  // The toolbar, and the shortcuts Ctrl+O (pickFiles), Ctrl+F and F3 (the
  // find bar, `find`), Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y.
  wire({ pickFiles, find }) {
    const sel = () => this.selectedKeys();
    const all = () => this.wb.current()?.pages.map((p) => p.key) ?? [];
    const click = (id, act) => $(id).addEventListener("click", act);
    click("btn-save", () => this.saveDoc());
    click("btn-keep", () => this.archiveDoc());
    click("btn-cancel-job", () => this.jobs.cancel());
    click("btn-select-all", () => this.setSelection(all()));
    click("btn-select-none", () => this.setSelection([]));
    click("btn-rotate-left", () => this.rotateKeys(sel(), -90));
    click("btn-rotate-right", () => this.rotateKeys(sel(), 90));
    click("btn-delete", () => this.removeKeys(sel()));
    click("btn-extract", () => this.extractKeys(sel()));
    click("btn-duplicate", () => this.duplicateKeys(sel()));
    click("btn-blank", () => this.insertBlank());
    click("btn-reverse", () => this.reverseKeys(sel()));
    click("btn-undo", () => this.undo());
    click("btn-redo", () => this.redo());

    document.addEventListener("keydown", (e) => {
      // F3 and Shift+F3: the next or previous page found, wherever the focus is.
      if (e.key === "F3" && !e.ctrlKey && !e.metaKey && !e.altKey && !e.defaultPrevented && !document.querySelector("dialog[open]")) {
        e.preventDefault();
        if (find.hits()?.size) find.step(e.shiftKey ? -1 : 1);
        else find.open();
        return;
      }
      if (!(e.ctrlKey || e.metaKey) || e.altKey || e.defaultPrevented || document.querySelector("dialog[open]")) return;
      const k = e.key.toLowerCase();
      if (k === "o") {
        e.preventDefault();
        pickFiles();
        return;
      }
      if (k === "f" && !e.shiftKey) {
        e.preventDefault();
        find.open();
        return;
      }
      // Undo and redo wherever the focus is, but in a text field, whose own
      // undo they are there.
      if (e.target.closest?.("input, textarea, select")) return;
      if (k === "z" && !e.shiftKey) this.undo();
      else if ((k === "z" && e.shiftKey) || (k === "y" && !e.shiftKey)) this.redo();
      else return;
      e.preventDefault();
    });
  }

  // The selected pages' keys, in no order: what the edits ask. The edits keep
  // the selection within the document's pages; a copy of it costs less than
  // finding each page of a large document in it.
  selectedKeys(doc = this.wb.current()) {
    return new Set(doc?.selected ?? []);
  }

  showDoc(id) {
    if (!this.wb.show(id)) return false;
    this.view.renderAll();
    return true;
  }

  // A blank name keeps the old one; returns the name kept.
  rename(id, name) {
    return this.wb.rename(id, name);
  }

  select(key, mode) {
    this.wb.select(key, mode);
    this.view.render();
  }

  setSelection(keys) {
    this.wb.setSelection(keys);
    this.view.render();
  }

  // An edit of the current document: drawn, and said when it did something.
  edited(said) {
    this.view.render();
    this.status.announce(said);
  }

  rotateKeys(keys, delta) {
    if (this.wb.rotate(keys, delta)) this.edited(this.t("rotatedPages", { n: keys.size }));
  }

  removeKeys(keys) {
    const doc = this.wb.current();
    const before = doc?.pages.length ?? 0;
    if (this.wb.remove(keys)) this.edited(this.t("deletedPages", { n: before - doc.pages.length }));
  }

  moveTo(keys, before) {
    const at = this.wb.moveTo(keys, before);
    if (at >= 0) this.edited(this.t("movedTo", { n: at + 1 }));
  }

  // The selected pages in reverse order (a pass of scans that came out last
  // page first).
  reverseKeys(keys) {
    if (this.wb.reverse(keys)) this.edited(this.t("reversedPages", { n: keys.size }));
  }

  undo() {
    if (this.wb.undo()) this.edited(this.t("undone"));
  }

  redo() {
    if (this.wb.redo()) this.edited(this.t("redone"));
  }

  duplicateKeys(keys) {
    const doc = this.wb.current();
    const before = doc?.pages.length ?? 0;
    if (this.wb.duplicate(keys)) this.edited(this.t("duplicatedPages", { n: doc.pages.length - before }));
  }

  // A blank page after the last selected page (at the end without a selection).
  insertBlank(at) {
    const doc = this.wb.current();
    if (!doc) return null;
    if (at === undefined) {
      const sel = this.selectedKeys(doc);
      const last = doc.pages.reduce((n, p, i) => (sel.has(p.key) ? i : n), -1);
      at = last >= 0 ? last + 1 : doc.pages.length;
    }
    const key = this.wb.insertBlank(at);
    this.view.render();
    if (key !== null) this.status.announce(this.t("blankInserted", { n: doc.pages.findIndex((p) => p.key === key) + 1 }));
    return key;
  }

  mergeDocs(ids) {
    const { t, status } = this;
    const doc = this.wb.merge(ids, t("mergedName"));
    if (!doc) {
      status.message("error", t("needTwo"));
      return null;
    }
    status.message("success", t("merged", { n: ids.filter((id) => this.wb.doc(id)).length, name: doc.name }));
    this.view.renderAll();
    return doc.id;
  }

  // A two-sided document from a pass of fronts and one of backs.
  interleaveDocs(frontsId, backsId, backsReversed = true) {
    const { t, status, wb } = this;
    const fronts = wb.doc(frontsId);
    const doc = fronts && wb.interleave(frontsId, backsId, t("interleavedName", { name: baseName(fronts.name) }), backsReversed);
    if (!doc) {
      status.message("error", t("interleaveSame"));
      return null;
    }
    status.message("success", t("interleaved", { name: doc.name }));
    this.view.renderAll();
    return doc.id;
  }

  extractKeys(keys) {
    const { t, status } = this;
    if (!this.wb.current()) return null;
    const doc = this.wb.extract(keys);
    if (!doc) {
      status.message("error", t("nothingSelected"));
      return null;
    }
    status.message("success", t("extracted", { name: doc.name }));
    this.view.renderAll();
    return doc.id;
  }

  // Crops pages to margins of each as shown (points); returns the error
  // said, or null once cropped.
  cropKeys(keys, margins) {
    const r = this.wb.crop(keys, margins);
    if (r.error) {
      const n = (this.wb.current()?.pages.findIndex((p) => p.key === r.key) ?? -1) + 1;
      return r.error === "tooLarge" ? this.t("cropTooLarge", { n }) : this.t("cropInvalid");
    }
    if (r.changed) this.edited(this.t("croppedPages", { n: r.changed }));
    return null;
  }

  // Crops pages to what they show (a job: the engine draws each).
  async trimKeys(keys) {
    const result = await this.jobs.trimMargins(this.wb.current(), keys);
    this.view.render();
    return result;
  }

  // The pages as PNG images (the ZIP writer loaded when first needed).
  async exportImages(keys, dpi = DEFAULT_DPI, where = "save") {
    this.fflate ??= await import("../../vendor/fflate/fflate.js");
    const result = await this.jobs.exportImages(this.wb.current(), keys, { dpi, where, zipLib: this.fflate });
    if (result.status === "archived") await this.archived();
    return result;
  }

  saveDoc(doc = this.wb.current()) {
    return this.jobs.save(doc);
  }

  async archiveDoc(doc = this.wb.current()) {
    const result = await this.jobs.archive(doc);
    if (result.status === "archived") await this.archived();
    return result;
  }

  async splitDoc(options, where = "save") {
    const result = await this.jobs.split(options, where);
    if (result.status === "archived") await this.archived();
    return result;
  }
}
