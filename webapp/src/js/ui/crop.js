// The crop dialog: margins for the selected pages by numbers, in
// millimetres of the page as shown, or their white margins trimmed.

import { $ } from "./dom.js";
import { toMm, fromMm } from "../model/crop.js";

const FIELDS = ["crop-top", "crop-right", "crop-bottom", "crop-left"];

export class CropDialog {
  // wb: the workbench; keys(): the pages it crops (the selection);
  // text(key, vars); cropped(result, n): the crop was made (result of
  // Workbench.crop); trim(keys): trims their white margins (a job).
  constructor({ wb, keys, text, cropped, trim }) {
    this.wb = wb;
    this.keys = keys;
    this.t = text;
    this.cropped = cropped;
    this.trim = trim;
    this.chosen = new Set();
  }

  wire() {
    $("btn-crop").addEventListener("click", () => this.open());
    $("crop-form").addEventListener("submit", (e) => {
      e.preventDefault();
      this.apply();
    });
    $("btn-crop-cancel").addEventListener("click", () => $("crop-dialog").close());
    $("btn-crop-trim").addEventListener("click", () => {
      const keys = this.chosen;
      $("crop-dialog").close();
      this.trim(keys);
    });
    for (const id of FIELDS) $(id).addEventListener("input", () => this.showError(null));
  }

  // Opens for these pages (the selected ones unless given), filled with
  // the first one's margins.
  open(keys = this.keys()) {
    const doc = this.wb.current();
    if (!doc || !keys.size) return false;
    const first = doc.pages.find((p) => keys.has(p.key));
    const shown = this.wb.shownCrop(first);
    FIELDS.forEach((id, i) => ($(id).value = String(toMm(shown[i]))));
    this.chosen = keys;
    $("crop-title").textContent = this.t("cropTitle", { n: keys.size });
    this.showError(null);
    $("crop-dialog").showModal();
    $(FIELDS[0]).focus();
    $(FIELDS[0]).select();
    return true;
  }

  showError(text) {
    const el = $("crop-error");
    el.hidden = !text;
    el.textContent = text ?? "";
    for (const id of FIELDS) $(id).setAttribute("aria-invalid", String(Boolean(text)));
  }

  // Crops with the margins entered; a mistake is said in the dialog, which
  // stays open.
  apply() {
    const values = FIELDS.map((id) => $(id).value.trim().replace(",", "."));
    const mm = values.map((v) => (v === "" ? 0 : Number(v)));
    if (mm.some((v) => !Number.isFinite(v) || v < 0)) return this.showError(this.t("cropInvalid"));
    const r = this.wb.crop(this.chosen, mm.map(fromMm));
    if (r.error) {
      const doc = this.wb.current();
      const n = doc.pages.findIndex((p) => p.key === r.key) + 1;
      return this.showError(r.error === "tooLarge" ? this.t("cropTooLarge", { n }) : this.t("cropInvalid"));
    }
    $("crop-dialog").close();
    this.cropped(r);
  }
}
