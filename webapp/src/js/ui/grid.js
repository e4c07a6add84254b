// Mouse and keyboard behaviour of the page grid: click selection, reordering
// by dragging (pointer events, so that it also works with synthetic input and
// touch), and keyboard navigation. The grid's owner renders the cards; this
// module only reports what the user asked for through `h`:
//   h.keys()                 page keys in order
//   h.selected()             Set of selected keys
//   h.focusKey / h.setFocus(key)
//   h.select(key, mode)      mode: "only" | "toggle" | "range"
//   h.selectAll(), h.selectNone()
//   h.move(keys, before)     keys: Set; before: index in the current order
//   h.rotate(keys, delta), h.remove(keys)
//   h.cardAction(key, act)   a card's own button ("rotl", "rotr", "del")
//   h.view(key)              the large view of a page (double click, V)
//   h.columns(), h.rows()    cards to a row, rows to a screen
//   h.dragging(keys)         the keys being dragged (null when done)
//   h.keyOf(card)            the page key of a card
// Only the cards near the screen are built (cards.js): a place in the
// document is a card's data-pos, not its place among the grid's children.

import { keyTarget } from "./virtual.js";

const DRAG_START = 6; // pixels before a press becomes a drag

export function setupGrid(grid, h) {
  let press = null; // {x, y, key, id}
  let drag = null; // {keys, marker, before}
  let swallowClick = false;

  const cardOf = (el) => el?.closest?.(".page");
  // The cards in the grid's flow (not the focused one kept alone).
  const cards = () => [...grid.querySelectorAll(".page:not(.alone)")];

  grid.addEventListener("click", (e) => {
    if (swallowClick) {
      swallowClick = false;
      return;
    }
    const card = cardOf(e.target);
    if (!card) return;
    const key = h.keyOf(card);
    const act = e.target.closest("[data-act]")?.dataset.act;
    if (act) {
      h.cardAction(key, act);
      return;
    }
    if (e.target.closest(".check")) h.select(key, "toggle");
    else if (e.shiftKey) h.select(key, "range");
    else if (e.ctrlKey || e.metaKey) h.select(key, "toggle");
    else h.select(key, "only");
    h.setFocus(key, true);
  });

  // ---- Dragging ----

  grid.addEventListener("dblclick", (e) => {
    const card = cardOf(e.target);
    if (card && !e.target.closest("[data-act], .check")) h.view?.(h.keyOf(card));
  });

  grid.addEventListener("pointerdown", (e) => {
    if (e.button !== 0 || e.target.closest("button, [data-act]")) return;
    const card = cardOf(e.target);
    if (!card) return;
    press = { x: e.clientX, y: e.clientY, key: h.keyOf(card), id: e.pointerId };
  });

  grid.addEventListener("pointermove", (e) => {
    if (!press || e.pointerId !== press.id) return;
    if (!drag) {
      if (Math.hypot(e.clientX - press.x, e.clientY - press.y) < DRAG_START) return;
      startDrag(e);
    }
    track(e);
  });

  grid.addEventListener("pointerup", (e) => {
    if (!press || e.pointerId !== press.id) return;
    if (drag) {
      const { keys, before } = drag;
      endDrag();
      swallowClick = true;
      // The click that follows a drag may not come; do not let it eat a later one.
      setTimeout(() => (swallowClick = false), 0);
      if (before !== null) h.move(keys, before);
    }
    press = null;
  });

  grid.addEventListener("pointercancel", () => {
    endDrag();
    press = null;
  });

  function startDrag(e) {
    const selected = h.selected();
    const keys = selected.has(press.key) ? new Set(h.keys().filter((k) => selected.has(k))) : new Set([press.key]);
    const marker = document.createElement("div");
    marker.className = "drop-marker";
    marker.hidden = true;
    grid.append(marker);
    drag = { keys, marker, before: null };
    try {
      grid.setPointerCapture(e.pointerId);
    } catch {
      /* synthetic pointers may not be capturable */
    }
    h.dragging(keys);
  }

  function endDrag() {
    if (!drag) return;
    drag.marker.remove();
    h.dragging(null);
    drag = null;
  }

  // Finds the insertion point nearest the pointer and shows the marker there.
  function track(e) {
    const list = cards();
    if (!list.length) return;
    let best = null;
    for (let i = 0; i < list.length; i++) {
      const r = list[i].getBoundingClientRect();
      const dy = e.clientY < r.top ? r.top - e.clientY : e.clientY > r.bottom ? e.clientY - r.bottom : 0;
      const dx = e.clientX < r.left ? r.left - e.clientX : e.clientX > r.right ? e.clientX - r.right : 0;
      const d = dy * 10000 + dx; // same row first
      if (!best || d < best.d) best = { d, i, r };
    }
    const after = e.clientX > best.r.left + best.r.width / 2;
    drag.before = Number(list[best.i].dataset.pos) + (after ? 1 : 0);
    const g = grid.getBoundingClientRect();
    const x = after ? best.r.right + 6 : best.r.left - 10;
    drag.marker.style.left = `${x - g.left + grid.scrollLeft}px`;
    drag.marker.style.top = `${best.r.top - g.top + grid.scrollTop}px`;
    drag.marker.style.height = `${best.r.height}px`;
    drag.marker.hidden = false;
    // Scroll when the pointer nears the top or bottom edge.
    if (e.clientY < g.top + 30) grid.scrollTop -= 20;
    else if (e.clientY > g.bottom - 30) grid.scrollTop += 20;
  }

  // ---- Keyboard ----

  grid.addEventListener("keydown", (e) => {
    if (drag && e.key === "Escape") {
      endDrag();
      press = null;
      e.preventDefault();
      return;
    }
    const keys = h.keys();
    if (!keys.length) return;
    let pos = keys.indexOf(h.focusKey);
    if (pos < 0) pos = 0;
    const key = keys[pos];
    const mod = e.ctrlKey || e.metaKey;
    const targets = () => (h.selected().has(key) ? new Set(h.selected()) : new Set([key]));
    const columns = h.columns();
    const step = { ArrowLeft: -1, ArrowRight: 1, ArrowUp: -columns, ArrowDown: columns }[e.key];
    const next = mod && step !== undefined ? null : keyTarget(e.key, pos, { count: keys.length, columns, rows: h.rows() });
    let handled = true;
    if (step !== undefined && mod) {
      const moving = targets();
      const order = keys.filter((k) => moving.has(k));
      const first = keys.indexOf(order[0]);
      const last = keys.indexOf(order[order.length - 1]);
      const before = step < 0 ? Math.max(0, first + step) : Math.min(keys.length, last + 1 + step);
      h.move(moving, before);
    } else if (next !== null) {
      h.setFocus(keys[next], true);
      if (e.shiftKey && (step !== undefined || e.key.startsWith("Page"))) h.select(keys[next], "range");
    } else if (e.key === " " || e.key === "Enter") {
      h.select(key, "toggle");
    } else if (mod && e.key.toLowerCase() === "a") {
      h.selectAll();
    } else if (e.key === "Escape") {
      h.selectNone();
    } else if (!mod && e.key.toLowerCase() === "v") {
      h.view?.(key);
    } else if (!mod && e.key.toLowerCase() === "r") {
      h.rotate(targets(), e.shiftKey ? -90 : 90);
    } else if (e.key === "Delete" || e.key === "Backspace") {
      h.remove(targets());
    } else handled = false;
    if (handled) e.preventDefault();
  });
}
