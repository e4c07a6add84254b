// The split dialog: every n pages, or before each selected page; saved as
// files or kept in the archive.

import { $ } from "./dom.js";

export class SplitDialog {
  // selectedKeys(): the current document's selected pages;
  // split(options, where): the job ("save" or "archive").
  constructor({ wb, text, selectedKeys, split }) {
    this.wb = wb;
    this.t = text;
    this.selectedKeys = selectedKeys;
    this.split = split;
  }

  wire() {
    $("btn-split").addEventListener("click", () => this.open());
    for (const id of ["split-mode-every", "split-mode-selected", "split-every"]) {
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
    if ($("split-mode-selected").checked) return { at: this.selectedKeys() };
    return { every: Math.max(1, Math.floor(Number($("split-every").value) || 1)) };
  }

  renderPreview() {
    const n = this.wb.splitParts(this.options()).length;
    $("split-preview").textContent = this.t("splitPreview", { n });
    $("btn-split-save").disabled = $("btn-split-archive").disabled = n < 2;
  }

  open() {
    const doc = this.wb.current();
    if (!doc) return;
    const sel = this.selectedKeys().size;
    $("split-mode-selected").disabled = !sel;
    if (sel) $("split-mode-selected").checked = true;
    else $("split-mode-every").checked = true;
    $("split-every").max = String(Math.max(1, doc.pages.length));
    this.renderPreview();
    $("split-dialog").showModal();
  }
}
