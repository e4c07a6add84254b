// The document shown: its name, its page count and selection, its page
// cards in the grid; and the whole page drawn again after a change of
// documents (renderAll).

import { $ } from "./dom.js";
import { setupGrid } from "./grid.js";

export class Workspace {
  constructor({ wb, state, cards, docList, controls, text }) {
    this.wb = wb;
    this.state = state;
    this.cards = cards;
    this.docList = docList;
    this.controls = controls;
    this.t = text;
  }

  // The document's name field, the cards' hover buttons and the grid's
  // mouse and keyboard, given to the commands; `view(key)` opens a page's
  // large view.
  wire(commands, view) {
    const { wb, state, cards } = this;
    const nameInput = $("doc-name");
    nameInput.addEventListener("change", () => {
      const doc = wb.current();
      if (!doc) return;
      nameInput.value = commands.rename(doc.id, nameInput.value);
      this.renderAll();
    });
    nameInput.addEventListener("keydown", (e) => {
      if (e.key === "Enter") nameInput.blur();
    });

    for (const type of ["pointerover", "focusin"]) {
      $("pages").addEventListener(type, (e) => {
        const card = e.target.closest?.(".page");
        if (card) cards.addActions(card);
      });
    }
    const allKeys = () => wb.current()?.pages.map((p) => p.key) ?? [];
    setupGrid($("pages"), {
      keys: allKeys,
      selected: () => wb.current()?.selected ?? new Set(),
      get focusKey() {
        return state.focusKey;
      },
      setFocus(key, focus) {
        state.focusKey = key;
        cards.setFocus(key, focus);
      },
      columns: () => cards.columns(),
      rows: () => cards.rowsShown(),
      dragging: (keys) => cards.setDragging(keys),
      keyOf: (card) => cards.keyOf(card),
      select: (key, mode) => commands.select(key, mode),
      selectAll: () => commands.setSelection(allKeys()),
      selectNone: () => commands.setSelection([]),
      move: (keys, before) => commands.moveTo(keys, before),
      rotate: (keys, delta) => commands.rotateKeys(keys, delta),
      remove: (keys) => commands.removeKeys(keys),
      view,
      cardAction(key, act) {
        const keys = new Set([key]);
        if (act === "rotl") commands.rotateKeys(keys, -90);
        else if (act === "rotr") commands.rotateKeys(keys, 90);
        else if (act === "del") commands.removeKeys(keys);
      },
    });
  }

  // Brings a page's card into view as the current one; with none, the
  // keyboard goes where it goes when its control is gone.
  reveal(key) {
    if (key === null) return this.controls.focusHome();
    this.state.focusKey = key;
    this.cards.reveal(key);
  }

  // Lays out the document view once, unseen, while the page is idle with
  // no document: its first layout looks up the fonts of its controls and of
  // the page cards (in fontconfig, tens of milliseconds, more with many
  // fonts installed), which the first document opened would otherwise pay
  // for on top of building its cards. A view once shown needs none.
  warm() {
    const docView = $("doc-view");
    if (this.warmed || !docView.hidden) return;
    this.warmed = true;
    const card = this.cards.sample();
    $("pages").append(card);
    // A document's entry in the side bar.
    const entry = this.docList.item({ id: "", name: "x 1", pages: [] });
    $("doc-list").append(entry);
    // The texts a document puts in its head, each in a font of its own.
    const texts = [$("doc-title"), $("doc-info")];
    for (const el of texts) el.textContent = "x 1";
    $("doc-name").value = "x 1";
    // Shown and hidden again within this task: never painted.
    docView.hidden = false;
    void card.offsetHeight;
    docView.hidden = true;
    card.remove();
    entry.remove();
    for (const el of texts) el.textContent = "";
    $("doc-name").value = "";
  }

  renderAll() {
    this.docList.render();
    this.render();
    this.controls.render();
  }

  render() {
    const { t, cards } = this;
    const doc = this.wb.current();
    $("empty-state").hidden = Boolean(doc);
    $("doc-view").hidden = !doc;
    if (doc) this.warmed = true;
    if (!doc) {
      cards.clear();
      this.controls.render();
      return;
    }
    const nameInput = $("doc-name");
    if (document.activeElement !== nameInput) nameInput.value = doc.name;
    $("doc-title").textContent = doc.name;
    const sel = doc.selected.size;
    $("doc-info").textContent = sel
      ? `${t("pages", { n: doc.pages.length })} · ${t("selectedCount", { n: sel })}`
      : t("pages", { n: doc.pages.length });
    $("doc-empty").hidden = doc.pages.length > 0;
    $("pages").setAttribute("aria-label", t("pagesOf", { name: doc.name }));

    if (!doc.pages.some((p) => p.key === this.state.focusKey)) this.state.focusKey = doc.pages[0]?.key ?? null;
    cards.show(doc);
    this.docList.renderCounts();
    this.controls.render();
  }
}
