// The page cards of the document shown, as a virtual list: only the cards
// on screen and a few rows around them are built; the rows left out are
// stood in for by two spacers of their height, so that the scroll bar and
// the keyboard see the whole document. A card is updated only where its
// state changed, and its thumbnail is drawn when it comes near the view.
// The page passes in its state (sources, focusKey, lang), the thumbnail
// renderer and its texts.

import { baseName } from "../model/model.js";
import { croppedSize } from "../model/crop.js";
import { visibleRange, scrollToShow, cardPlace, columnsOf } from "./virtual.js";

// Thumbnails of the first pages are drawn at once; the others when they
// scroll into view.
const EAGER_THUMBS = 24;
const FIRST_SCREEN = 12;
// A card's height until one is measured: its thumbnail, caption and padding.
const CARD_HEIGHT = 204;

// The page cards' icons: a span drawn by the style sheet, lighter than an
// SVG <use>, which costs a copy of its symbol.
function glyph(name) {
  const span = document.createElement("span");
  span.className = `icon glyph glyph-${name}`;
  span.setAttribute("aria-hidden", "true");
  return span;
}

function spacer() {
  const li = document.createElement("li");
  li.className = "page-skip";
  li.setAttribute("role", "none");
  li.setAttribute("aria-hidden", "true");
  li.hidden = true;
  return li;
}

export class PageCards {
  // grid(): the list element; text(key, vars): the page's texts; hits():
  // the pages a search found (Map key -> matches), or null.
  constructor({ grid, thumbs, state, text, hits = () => null }) {
    this.grid = grid;
    this.hits = hits;
    this.thumbs = thumbs;
    this.state = state;
    this.t = text;
    this.cache = new Map(); // page key -> element, for the cards built
    this.observer = null;
    this.blanks = new Map(); // "WxH" -> Promise<url>
    this.doc = null;
    this.docId = null;
    this.focusPos = -1; // where the focused page was last found
    this.cardHeight = CARD_HEIGHT;
    this.dragging = null; // Set of the keys being dragged
    this.skipTop = spacer();
    this.skipBottom = spacer();
    this.wired = null;
  }

  get(key) {
    return this.cache.get(key);
  }

  clear() {
    for (const el of this.cache.values()) this.drop(el);
    this.grid().replaceChildren();
    this.doc = null;
    this.docId = null;
  }

  // The scroll and the grid's size decide which cards are built.
  wire(grid) {
    if (this.wired === grid) return;
    this.wired = grid;
    grid.addEventListener("scroll", () => this.render(), { passive: true });
    if (typeof ResizeObserver === "function") new ResizeObserver(() => this.render()).observe(grid);
  }

  // The cards of `doc`, in its order. A document newly shown starts at its
  // top; an edit keeps the place. The focus stays on the grid, on the
  // focused page, scrolled to where it went (a moved or deleted page).
  show(doc) {
    const grid = this.grid();
    this.wire(grid);
    const active = document.activeElement;
    const hadFocus = grid.contains(active);
    if (doc.id !== this.docId) {
      for (const el of this.cache.values()) this.drop(el);
      this.docId = doc.id;
      grid.scrollTop = 0;
    }
    this.doc = doc;
    const moved = this.render();
    const el = this.cache.get(this.state.focusKey);
    if (hadFocus && el && (moved || !el.contains(active))) {
      this.reveal(this.state.focusKey);
      el.focus({ preventScroll: true });
    }
  }

  // The keyboard's place among the cards; with `focus`, the card is
  // scrolled into view (built first if it was not) and given the focus.
  setFocus(key, focus) {
    if (this.posOf(key) < 0) return;
    this.state.focusKey = key;
    if (focus) this.reveal(key);
    else this.render();
    if (focus) this.cache.get(key)?.focus({ preventScroll: true });
  }

  // The grid's columns, as laid out now.
  columns() {
    return this.metrics().columns;
  }

  // Rows to a screen, for PageUp and PageDown.
  rowsShown() {
    const m = this.metrics();
    return Math.max(1, Math.floor(this.grid().clientHeight / m.pitch));
  }

  // The drawn pages being dragged look lifted; cards built while the drag
  // scrolls the grid too.
  setDragging(keys) {
    this.dragging = keys;
    for (const [key, el] of this.cache) el.classList.toggle("dragging", Boolean(keys?.has(key)));
  }

  // Scrolls so that the card of `key` is whole in view, and builds it.
  reveal(key) {
    const pos = this.posOf(key);
    const grid = this.grid();
    if (pos >= 0) {
      const m = this.metrics();
      const top = scrollToShow({ pos, columns: m.columns, pitch: m.pitch, pad: m.pad, cardHeight: this.cardHeight, top: grid.scrollTop, height: grid.clientHeight });
      if (top !== grid.scrollTop) grid.scrollTop = top;
    }
    // At once: the scroll event comes later, and a hidden window never
    // sends it.
    this.render();
  }

  posOf(key) {
    const pages = this.doc?.pages ?? [];
    if (pages[this.focusPos]?.key === key) return this.focusPos;
    const pos = pages.findIndex((p) => p.key === key);
    if (key === this.state.focusKey) this.focusPos = pos;
    return pos;
  }

  // The grid's layout as the style sheet made it for its present width.
  metrics() {
    const cs = getComputedStyle(this.grid());
    const tracks = cs.gridTemplateColumns;
    const gap = parseFloat(cs.rowGap) || 0;
    return {
      columns: columnsOf(tracks),
      track: parseFloat(tracks) || 0,
      gap,
      columnGap: parseFloat(cs.columnGap) || 0,
      pad: parseFloat(cs.paddingTop) || 0,
      padLeft: parseFloat(cs.paddingLeft) || 0,
      pitch: this.cardHeight + gap,
    };
  }

  // Builds the cards in view and drops the others. The focused card is
  // always kept, so that Tab finds the grid's place and the focus is not
  // lost while the grid scrolls away from it: out of the rows built, it
  // stands alone where its row would be.
  render() {
    const doc = this.doc;
    const grid = this.grid();
    if (!doc || !grid) return;
    const pages = doc.pages;
    const m = this.metrics();
    const range = visibleRange({ count: pages.length, columns: m.columns, pitch: m.pitch, pad: m.pad, top: grid.scrollTop, height: grid.clientHeight });
    const shown = [];
    for (let pos = range.first; pos < range.last; pos++) shown.push(this.cardFor(pages[pos], pos, doc));
    const focusKey = this.state.focusKey;
    const focusPos = focusKey ? this.posOf(focusKey) : -1;
    let alone = null;
    if (focusPos >= 0 && (focusPos < range.first || focusPos >= range.last)) alone = this.cardFor(pages[focusPos], focusPos, doc);

    const hadFocus = grid.contains(document.activeElement);
    const seq = [this.skipTop, ...shown, this.skipBottom];
    const inFlow = new Set(seq);
    for (const el of [...this.cache.values()]) if (el !== alone && !inFlow.has(el)) this.drop(el);
    // In place, moving only the cards out of place: a rotation or a
    // selection moves none, a scroll puts in its new rows. What is not in
    // the flow (the card alone, the drop marker) is stepped over.
    let at = grid.firstElementChild;
    for (const el of seq) {
      while (at && at !== el && !inFlow.has(at)) at = at.nextElementSibling;
      if (at === el) at = at.nextElementSibling;
      else grid.insertBefore(el, at);
    }
    if (alone && alone.previousElementSibling !== this.skipBottom) this.skipBottom.after(alone);
    this.skipTop.hidden = range.skipTop <= 0;
    this.skipTop.style.height = `${Math.max(0, range.skipTop - m.gap)}px`;
    this.skipBottom.hidden = range.skipBottom <= 0;
    this.skipBottom.style.height = `${Math.max(0, range.skipBottom - m.gap)}px`;
    for (const el of shown) this.place(el, null);
    if (alone) {
      const { row, column } = cardPlace(focusPos, m.columns);
      this.place(alone, { top: m.pad + row * m.pitch, left: m.padLeft + column * (m.track + m.columnGap), width: m.track });
    }
    // A card moved in the list loses the focus; it goes back to it.
    let refocused = false;
    if (hadFocus && !grid.contains(document.activeElement)) {
      this.cache.get(focusKey)?.focus({ preventScroll: true });
      refocused = true;
    }

    // Cards are all as high as one another: the first one built says how
    // high, and the rows are laid out again if that was not the guess.
    const h = shown[0]?.offsetHeight;
    if (h > 0 && Math.abs(h - this.cardHeight) > 0.5) {
      this.cardHeight = h;
      this.render();
    }
    return refocused;
  }

  // A card in the flow of the grid (`at` null), or standing alone there.
  place(el, at) {
    if (!at && !el.classList.contains("alone")) return;
    el.classList.toggle("alone", Boolean(at));
    el.style.top = at ? `${at.top}px` : "";
    el.style.left = at ? `${at.left}px` : "";
    el.style.width = at ? `${at.width}px` : "";
  }

  drop(el) {
    this.observer?.unobserve(el);
    this.cache.delete(el._page.key);
    el.remove();
  }

  // The page key of a card (its data-key is the key as text).
  keyOf(el) {
    return el?._page?.key ?? null;
  }

  // Asks for the first screen's thumbnails of a newly opened source, so that
  // the engine draws them while this thread builds the cards.
  drawFirst(source, pages) {
    for (let i = 0; i < Math.min(EAGER_THUMBS, pages); i++) this.thumbs.url(source, i).catch(() => {});
  }

  // Resolves once the first screen's thumbnails are in and had a chance to be
  // painted, or after a second at most.
  afterFirstScreen(doc) {
    const { sources } = this.state;
    const first = doc.pages
      .slice(0, FIRST_SCREEN)
      .filter((p) => !p.blank && sources.has(p.src))
      .map((p) => this.thumbs.url(sources.get(p.src), p.index));
    const drawn = Promise.allSettled(first).then(
      // A frame for the painting, where there are frames (a hidden window has none).
      () => new Promise((resolve) => {
        requestAnimationFrame(() => setTimeout(resolve, 0));
        setTimeout(resolve, 100);
      }),
    );
    return Promise.race([drawn, new Promise((resolve) => setTimeout(resolve, 1000))]);
  }

  // The card of `page`, built if it is not, brought up to date.
  cardFor(page, pos, doc) {
    let el = this.cache.get(page.key);
    if (!el) {
      el = this.build(page);
      this.cache.set(page.key, el);
      if (pos < EAGER_THUMBS) this.loadThumb(el);
      else this.observe(el);
    }
    return this.update(el, doc, page, pos);
  }

  // A card with the texts of a page's, to be laid out and thrown away
  // (see Workspace.warm).
  sample() {
    const el = this.build({ key: 0 });
    el.removeAttribute("id");
    el.setAttribute("aria-hidden", "true");
    el.querySelector(".num").textContent = "1";
    el.querySelector(".src").textContent = "x · 1";
    return el;
  }

  build(page) {
    const el = document.createElement("li");
    el.className = "page";
    el.setAttribute("role", "option");
    el.dataset.key = page.key;
    el.id = `page-${page.key}`;
    const thumb = document.createElement("div");
    thumb.className = "thumb";
    const ph = document.createElement("div");
    ph.className = "placeholder";
    thumb.append(ph);
    const caption = document.createElement("div");
    caption.className = "caption";
    caption.innerHTML = '<span class="num"></span><span class="src"></span>';
    const check = document.createElement("span");
    check.className = "check";
    check.setAttribute("aria-hidden", "true");
    check.append(glyph("check"));
    el.append(check, thumb, caption);
    el._page = page;
    return el;
  }

  // A card's rotate and delete shortcuts, made when the pointer or the focus
  // first comes to it.
  addActions(el) {
    if (el.querySelector(".card-actions")) return;
    const actions = document.createElement("div");
    actions.className = "card-actions";
    actions.setAttribute("aria-hidden", "true");
    for (const [act, label] of [
      ["rotl", "rotateLeft"],
      ["rotr", "rotateRight"],
      ["del", "deletePages"],
    ]) {
      // Pointer shortcuts only (the keyboard has R and Delete): no control
      // inside the card, which is itself the list's option.
      const b = document.createElement("span");
      b.className = "card-act";
      b.dataset.act = act;
      b.title = this.t(label);
      b.append(glyph(act));
      actions.append(b);
    }
    el.append(actions);
  }

  update(el, doc, page, pos) {
    const { state, t } = this;
    const src = state.sources.get(page.src);
    const selected = doc.selected.has(page.key);
    el.classList.toggle("dragging", Boolean(this.dragging?.has(page.key)));
    // An edit touches few of the cards built: a card whose state is as
    // last shown is left alone.
    const focused = page.key === state.focusKey;
    const count = doc.pages.length;
    const hit = this.hits()?.get(page.key) ?? 0;
    const crop = page.crop ? page.crop.join(",") : "";
    const sig = `${pos}|${count}|${page.rotation}|${selected}|${focused}|${src?.name ?? ""}|${state.lang}|${hit}|${crop}`;
    if (el._sig === sig) return el;
    el._sig = sig;
    el._page = page;
    // A crop changed since the thumbnail was drawn: drawn again.
    if (el._drawnCrop !== undefined && el._drawnCrop !== crop) this.loadThumb(el);
    el.classList.toggle("hit", hit > 0);
    el.classList.toggle("cropped", Boolean(crop));
    el.dataset.pos = String(pos);
    el.dataset.src = page.src;
    el.dataset.index = String(page.index);
    el.dataset.rotation = String(page.rotation);
    // The list holds only the cards built: each says where it stands in
    // the whole, for a screen reader.
    el.setAttribute("aria-posinset", String(pos + 1));
    el.setAttribute("aria-setsize", String(count));
    el.setAttribute("aria-selected", String(selected));
    el.tabIndex = focused ? 0 : -1;
    const parts = [t("pageLabel", { n: pos + 1 }), page.blank ? t("blankPage") : t("pageFrom", { p: page.index + 1, name: src?.name ?? "" })];
    if (page.rotation) parts.push(t("rotated", { deg: page.rotation }));
    if (crop) parts.push(t("croppedPage"));
    if (hit) parts.push(t("findOnPage", { n: hit }));
    el.setAttribute("aria-label", parts.join(", "));
    const img = el.querySelector(".thumb > img");
    if (img) img.alt = parts.join(", ");
    el.querySelector(".num").textContent = String(pos + 1);
    el.querySelector(".src").textContent = page.blank ? t("blankPage") : `${baseName(src?.name ?? "")} · ${page.index + 1}`;
    const shown = el.querySelector(".thumb > *");
    shown.style.transform = page.rotation ? `rotate(${page.rotation}deg)` : "";
    return el;
  }

  observe(el) {
    if (!this.observer) {
      this.observer = new IntersectionObserver(
        (entries) => {
          for (const entry of entries) {
            if (!entry.isIntersecting) continue;
            this.observer.unobserve(entry.target);
            this.loadThumb(entry.target);
          }
        },
        { root: this.grid(), rootMargin: "300px" },
      );
    }
    this.observer.observe(el);
  }

  async loadThumb(el) {
    const page = el._page;
    const src = this.state.sources.get(page.src);
    if (!src && !page.blank) return;
    const holder = el.querySelector(".thumb");
    const crop = page.crop ? page.crop.join(",") : "";
    el._drawnCrop = crop;
    try {
      const url = page.blank
        ? await this.blankThumb(croppedSize(page.blank, page.crop))
        : await this.thumbs.url(src, page.index, () => el.isConnected, page.crop ?? null);
      // Cropped again meanwhile: the newer drawing is on its way.
      if (el._drawnCrop !== crop) return;
      const img = document.createElement("img");
      // The card's own name says which page it is.
      img.alt = el.getAttribute("aria-label") ?? "";
      img.draggable = false;
      // Decoded aside rather than while the grid is painted: a scroll's
      // new cards bring thirty images at once.
      img.decoding = "async";
      img.src = url;
      img.style.transform = holder.firstElementChild.style.transform;
      holder.replaceChildren(img);
    } catch (e) {
      // Closed, or put aside before its turn (a card built anew asks again).
      // Or the engine stopped: the cards are built again once it is back.
      if (e?.message === "closed" || e?.message === "stale" || e?.code === "lost") return;
      const ph = holder.querySelector(".placeholder");
      if (ph) ph.textContent = this.t("noPreview");
    }
  }

  // A white page of this size, as an image URL (one per size).
  blankThumb([w, h]) {
    const key = `${Math.round(w)}x${Math.round(h)}`;
    if (!this.blanks.has(key)) {
      const scale = 150 / Math.max(w, h);
      const canvas = document.createElement("canvas");
      canvas.width = Math.max(1, Math.round(w * scale));
      canvas.height = Math.max(1, Math.round(h * scale));
      const ctx = canvas.getContext("2d");
      ctx.fillStyle = "#ffffff";
      ctx.fillRect(0, 0, canvas.width, canvas.height);
      this.blanks.set(
        key,
        new Promise((resolve, reject) =>
          canvas.toBlob((b) => (b ? resolve(URL.createObjectURL(b)) : reject(new Error("thumbnail"))), "image/png"),
        ),
      );
    }
    return this.blanks.get(key);
  }
}
