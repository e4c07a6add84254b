// The document properties dialog: title, author, subject and keywords of
// the current document, those the user set or else its first file's. A
// change is an edit of the document (undo takes it back) that a save writes.

import { $ } from "./dom.js";
import { normInfo, sameInfo, INFO_FIELDS } from "../model/docinfo.js";

export class PropertiesDialog {
  // view: the workspace (render); meta(src): a source's document
  // information (the engine's).
  constructor({ wb, text, status, view, meta }) {
    this.wb = wb;
    this.t = text;
    this.status = status;
    this.view = view;
    this.meta = meta;
    this.shown = null; // {docId, values}: what the open dialog showed
  }

  wire() {
    $("btn-properties").addEventListener("click", () => this.open());
    $("btn-properties-cancel").addEventListener("click", () => $("properties-dialog").close());
    $("properties-form").addEventListener("submit", (e) => {
      e.preventDefault();
      const shown = this.shown;
      $("properties-dialog").close();
      const values = Object.fromEntries(INFO_FIELDS.map((f) => [f, $(`prop-${f}`).value]));
      if (shown) this.set(this.wb.doc(shown.docId), values, shown.values);
    });
  }

  // What the dialog shows for a document: the properties set, or those of
  // its first file.
  async info(doc) {
    const set = this.wb.infoOf(doc);
    if (set) return { ...set };
    const src = doc.pages.find((p) => p.src)?.src;
    if (!src) return normInfo();
    try {
      return normInfo(await this.meta(src));
    } catch {
      this.status.message("error", this.t("propertiesFailed", { name: doc.name }));
      return normInfo();
    }
  }

  // Sets a document's properties; false when they are what they were.
  // `shown`: what the dialog showed, when the values come from it: the
  // same values then make no edit, and the document's own bytes may still
  // be saved as they are.
  set(doc, values, shown = null) {
    const info = normInfo(values);
    if (!doc || (shown && !this.wb.infoOf(doc) && sameInfo(info, shown)) || !this.wb.setInfo(info, doc)) {
      this.status.announce(this.t("propertiesUnchanged"));
      return false;
    }
    this.view.render();
    this.status.announce(this.t("propertiesSet"));
    return true;
  }

  async open() {
    const doc = this.wb.current();
    if (!doc) return;
    const values = await this.info(doc);
    if (this.wb.current() !== doc || document.querySelector("dialog[open]")) return;
    for (const f of INFO_FIELDS) $(`prop-${f}`).value = values[f];
    this.shown = { docId: doc.id, values };
    $("properties-dialog").showModal();
    $("prop-title").focus();
  }
}
