// The export dialog: the selected pages as PNG images, at a resolution
// chosen, saved (one image alone, several in one ZIP) or kept in the archive.

import { $ } from "./dom.js";
import { DEFAULT_DPI } from "../model/imagexport.js";

export class ExportDialog {
  // selectedKeys(): the pages it exports; exportImages(keys, dpi, where): the job.
  constructor({ state, text, selectedKeys, exportImages }) {
    this.state = state;
    this.t = text;
    this.selectedKeys = selectedKeys;
    this.exportImages = exportImages;
  }

  wire() {
    $("btn-export").addEventListener("click", () => this.open());
    $("btn-export-cancel").addEventListener("click", () => $("export-dialog").close());
    for (const [id, where] of [["btn-export-save", "save"], ["btn-export-archive", "archive"]]) {
      $(id).addEventListener("click", () => {
        const dpi = Number(document.querySelector('input[name="export-dpi"]:checked')?.value) || DEFAULT_DPI;
        $("export-dialog").close();
        this.exportImages(this.selectedKeys(), dpi, where);
      });
    }
  }

  open() {
    const n = this.selectedKeys().size;
    if (!n) return false;
    $("export-title").textContent = this.t("exportTitle", { n });
    $("export-hint").textContent = this.t("exportHint", { n });
    $("btn-export-save-label").textContent = this.state.native ? this.t("save") : this.t("download");
    $("export-dialog").showModal();
    document.querySelector('input[name="export-dpi"]:checked')?.focus();
    return true;
  }
}
