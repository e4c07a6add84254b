// The buttons that act on documents, on or off by what there is to act on,
// and where the keyboard goes when the control it was on goes away.

import { $ } from "./dom.js";

export class Controls {
  // rendered(): what else follows the buttons (the find bar's).
  constructor({ wb, state, cards, text, rendered = () => {} }) {
    this.rendered = rendered;
    this.wb = wb;
    this.state = state;
    this.cards = cards;
    this.t = text;
    // A button a job turned off (Save, Keep in archive) takes the focus back
    // when the job ends, unless the user has moved it meanwhile.
    this.parked = null;
  }

  render() {
    const active = document.activeElement;
    this.renderButtons();
    // A button that this turned off would leave the keyboard on the bare page
    // (Delete, Select none, Save while it runs).
    if (active instanceof HTMLButtonElement && active.disabled && !active.closest("dialog")) {
      this.focusHome();
      if (this.state.busy) this.parked = { from: active, to: document.activeElement };
    }
    if (this.parked && !this.state.busy) {
      const { from, to } = this.parked;
      this.parked = null;
      const now = document.activeElement;
      if (!from.disabled && from.isConnected && (now === to || now === document.body || !now)) from.focus();
    }
  }

  renderButtons() {
    const doc = this.wb.current();
    // The edits keep the selection within the document's pages.
    const sel = doc?.selected.size ?? 0;
    const busy = this.state.busy;
    const has = Boolean(doc);
    const pages = doc?.pages.length ?? 0;
    // The Tools menu's items stay in it, marked off (see MenuButton).
    const set = (id, on) => {
      const el = $(id);
      if (el.getAttribute("role") === "menuitem") el.setAttribute("aria-disabled", String(!on));
      else el.disabled = !on;
    };
    set("btn-merge", !busy);
    set("btn-select-all", pages);
    set("btn-select-none", sel);
    for (const id of ["btn-rotate-left", "btn-rotate-right", "btn-delete", "btn-extract", "btn-duplicate"]) set(id, sel);
    set("btn-blank", has);
    set("btn-reverse", sel >= 2);
    set("btn-properties", has);
    set("btn-interleave", !busy && this.state.docs.length >= 2);
    set("btn-split", !busy && has && pages >= 2);
    set("btn-crop", sel);
    set("btn-export", !busy && sel);
    set("btn-find", pages);
    set("btn-undo", doc?.undo.length);
    set("btn-redo", doc?.redo.length);
    set("btn-save", !busy && has && pages);
    set("btn-keep", !busy && has && pages);
    $("btn-save-label").textContent = this.state.native ? this.t("save") : this.t("download");
    this.rendered();
  }

  // Where the keyboard goes when the control it was on is gone: the focused
  // page's card, else the document's name, else the Open button.
  focusHome() {
    const doc = this.wb.current();
    if (doc?.pages.some((p) => p.key === this.state.focusKey)) this.cards.setFocus(this.state.focusKey, true);
    else $(doc ? "doc-name" : "btn-open").focus();
  }
}
