// The page cards of the document shown: one per page, made once and kept,
// updated only where their state changed and moved into place, with their
// thumbnails drawn when they come near the view. The page passes in its
// state (sources, focusKey, lang), the thumbnail renderer and its texts.

import { baseName } from "./model.js";

// Cards put in at once when a large document is shown; see show().
const FIRST_CARDS = 160;
// Thumbnails of the first pages are drawn at once; the others when they
// scroll into view.
const EAGER_THUMBS = 24;
const FIRST_SCREEN = 12;

// The page cards' icons: a span drawn by the style sheet. A document may
// have thousands of cards, and each SVG <use> costs a copy of its symbol.
function glyph(name) {
  const span = document.createElement("span");
  span.className = `icon glyph glyph-${name}`;
  span.setAttribute("aria-hidden", "true");
  return span;
}

// Puts `cards` in the grid in order, moving only those out of place: a
// rotation or a selection moves none, a deletion removes its own. Putting
// back all of a large document's cards took a fifth of a second per edit.
function placeCards(grid, cards, marker) {
  const wanted = new Set(cards);
  for (const el of [...grid.children]) if (el !== marker && !wanted.has(el)) el.remove();
  let at = grid.firstElementChild;
  for (const card of cards) {
    if (at === card) at = at.nextElementSibling;
    else grid.insertBefore(card, at);
  }
}

export class PageCards {
  // grid(): the list element; text(key, vars): the page's texts.
  constructor({ grid, thumbs, state, text }) {
    this.grid = grid;
    this.thumbs = thumbs;
    this.state = state;
    this.t = text;
    this.cache = new Map(); // page key -> element
    this.observer = null;
    this.token = 0;
    this.blanks = new Map(); // "WxH" -> Promise<url>
  }

  get(key) {
    return this.cache.get(key);
  }

  clear() {
    this.grid().replaceChildren();
    this.cache.clear();
  }

  // The cards of `doc`, in its order.
  show(doc) {
    const grid = this.grid();
    const hadFocus = grid.contains(document.activeElement);
    const present = new Set(doc.pages.map((p) => p.key));
    for (const k of this.cache.keys()) if (!present.has(k)) this.cache.delete(k);
    const marker = grid.querySelector(".drop-marker");
    const shown = grid.querySelector("li.page");
    const token = ++this.token;
    const cardsOf = (from, to) =>
      doc.pages.slice(from, to).map((page, k) => this.update(this.cardFor(page, from + k), doc, page, from + k));
    if ((!shown || !present.has(shown.dataset.key)) && doc.pages.length > FIRST_CARDS) {
      // A document of thousands of pages, newly shown: its first cards now,
      // the others made and put in once the first screen is drawn, so that
      // neither making nor laying them out holds its first thumbnails back.
      grid.replaceChildren(...cardsOf(0, FIRST_CARDS));
      this.afterFirstScreen(doc).then(() => {
        if (token === this.token) grid.append(...cardsOf(FIRST_CARDS, doc.pages.length));
      });
    } else placeCards(grid, cardsOf(0, doc.pages.length), marker);
    if (marker) grid.append(marker);
    const focusKey = this.state.focusKey;
    if (hadFocus && focusKey) this.cache.get(focusKey)?.focus({ preventScroll: false });
  }

  // The keyboard's place among the cards.
  setFocus(key, focus) {
    for (const [k, el] of this.cache) el.tabIndex = k === key ? 0 : -1;
    if (focus) this.cache.get(key)?.focus();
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

  cardFor(page, pos) {
    let el = this.cache.get(page.key);
    if (el) return el;
    el = document.createElement("li");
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
    this.cache.set(page.key, el);
    el._page = page;
    if (pos < EAGER_THUMBS) this.loadThumb(el);
    else this.observe(el);
    return el;
  }

  // A card's rotate and delete buttons, made when the pointer or the focus
  // first comes to it: a large document has thousands of cards.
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
      const b = document.createElement("button");
      b.type = "button";
      b.tabIndex = -1;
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
    // An edit touches few cards of thousands: a card whose state is as last
    // shown is left alone.
    const focused = page.key === state.focusKey;
    const sig = `${pos}|${page.rotation}|${selected}|${focused}|${src?.name ?? ""}|${state.lang}`;
    if (el._sig === sig) return el;
    el._sig = sig;
    el.dataset.pos = String(pos);
    el.dataset.src = page.src;
    el.dataset.index = String(page.index);
    el.dataset.rotation = String(page.rotation);
    el.setAttribute("aria-selected", String(selected));
    el.tabIndex = focused ? 0 : -1;
    const parts = [t("pageLabel", { n: pos + 1 }), page.blank ? t("blankPage") : t("pageFrom", { p: page.index + 1, name: src?.name ?? "" })];
    if (page.rotation) parts.push(t("rotated", { deg: page.rotation }));
    el.setAttribute("aria-label", parts.join(", "));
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
    try {
      const url = page.blank ? await this.blankThumb(page.blank) : await this.thumbs.url(src, page.index, () => el.isConnected);
      const img = document.createElement("img");
      img.alt = "";
      img.draggable = false;
      img.src = url;
      img.style.transform = holder.firstElementChild.style.transform;
      holder.replaceChildren(img);
    } catch (e) {
      // Closed, or put aside before its turn (a card made anew asks again).
      if (e?.message === "closed" || e?.message === "stale") return;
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
