// The large view of a page: a dialog with the page drawn for the room the
// window offers, stepping through the document and zooming.

import { engine, imageUrl } from "../engine/engine.js";

const ZOOMS = [0.5, 0.75, 1, 1.5, 2, 3, 4];
const $ = (id) => document.getElementById(id);

export class PageView {
  // doc(): the document shown; cards: the page cards (focus, blank pages);
  // text(key, vars): the page's texts; fail(error): tells the user.
  constructor({ doc, state, cards, text, fail }) {
    this.doc = doc;
    this.state = state;
    this.cards = cards;
    this.t = text;
    this.fail = fail;
    this.key = null;
    this.zoom = 1;
    this.serial = 0;
    this.url = null;
    this.size = null;
  }

  wire() {
    $("btn-view-close").addEventListener("click", () => this.close());
    $("btn-view-prev").addEventListener("click", () => this.step(-1));
    $("btn-view-next").addEventListener("click", () => this.step(1));
    $("btn-zoom-in").addEventListener("click", () => this.zoomStep(1));
    $("btn-zoom-out").addEventListener("click", () => this.zoomStep(-1));
    $("btn-zoom-fit").addEventListener("click", () => this.setZoom(1));
    $("page-view").addEventListener("keydown", (e) => {
      if (e.metaKey || e.altKey) return;
      // Ctrl+PageUp / Ctrl+PageDown always go to the page before or after.
      if (e.ctrlKey) {
        if (e.key !== "PageUp" && e.key !== "PageDown") return;
        e.preventDefault();
        this.step(e.key === "PageUp" ? -1 : 1);
        return;
      }
      const act = {
        "+": () => this.zoomStep(1),
        "=": () => this.zoomStep(1),
        "-": () => this.zoomStep(-1),
        0: () => this.setZoom(1),
        ArrowLeft: () => this.scrollOrStep(e.key, -1),
        ArrowRight: () => this.scrollOrStep(e.key, 1),
        ArrowUp: () => this.scrollOrStep(e.key, -1),
        ArrowDown: () => this.scrollOrStep(e.key, 1),
        PageUp: () => this.scrollOrStep(e.key, -1),
        PageDown: () => this.scrollOrStep(e.key, 1),
      }[e.key];
      if (!act) return;
      e.preventDefault();
      act();
    });
    $("page-view").addEventListener("close", () => {
      this.serial++;
      $("page-view-img").removeAttribute("src");
      if (this.url) URL.revokeObjectURL(this.url);
      this.url = null;
      this.size = null;
      // Back to the page last shown, built and scrolled to if need be.
      if (this.key) this.cards.setFocus(this.key, true);
    });
  }

  open(key) {
    const doc = this.doc();
    if (!doc || !doc.pages.some((p) => p.key === key)) return false;
    this.key = key;
    this.zoom = 1;
    const dlg = $("page-view");
    if (!dlg.open) dlg.showModal();
    this.render();
    return true;
  }

  // Page `i` at `zoom`, resolving when drawn: {pos, zoom, width, height}, or
  // null when there is no such page.
  async showAt(i, zoom) {
    const key = this.doc()?.pages[i]?.key;
    if (!key || !this.open(key)) return null;
    this.zoom = zoom;
    await this.render();
    return { pos: i, zoom: this.zoom, width: this.size?.[0] ?? 0, height: this.size?.[1] ?? 0 };
  }

  close() {
    const dlg = $("page-view");
    if (dlg.open) dlg.close();
  }

  step(by) {
    const doc = this.doc();
    const at = doc?.pages.findIndex((p) => p.key === this.key) ?? -1;
    const next = doc?.pages[at + by];
    if (!next) return;
    this.key = next.key;
    this.state.focusKey = next.key;
    this.render();
  }

  // A page larger than its area (zoomed) scrolls with the arrows and Page
  // Up / Page Down, and never leaves the page; one that fits whole goes to
  // the page before or after.
  scrollOrStep(key, dir) {
    const body = $("page-view-body");
    const across = key === "ArrowLeft" || key === "ArrowRight";
    const larger = body.scrollWidth - body.clientWidth > 1 || body.scrollHeight - body.clientHeight > 1;
    if (!larger) {
      if (key !== "ArrowUp" && key !== "ArrowDown") this.step(dir);
      return;
    }
    const page = key.startsWith("Page") ? body.clientHeight * 0.9 : 40;
    if (across) body.scrollLeft += dir * page;
    else body.scrollTop += dir * page;
  }

  setZoom(zoom) {
    this.zoom = Math.max(ZOOMS[0], Math.min(ZOOMS[ZOOMS.length - 1], zoom));
    this.render();
  }

  zoomStep(dir) {
    const i = ZOOMS.findIndex((z) => z >= this.zoom - 1e-9);
    this.setZoom(ZOOMS[Math.max(0, Math.min(ZOOMS.length - 1, (i < 0 ? ZOOMS.length - 1 : i) + dir))]);
  }

  // Draws the page for the box the window offers at this zoom; a drawing
  // that comes after the user moved on is dropped.
  async render() {
    const { t } = this;
    const doc = this.doc();
    const pos = doc?.pages.findIndex((p) => p.key === this.key) ?? -1;
    if (pos < 0) return this.close();
    const page = doc.pages[pos];
    const src = this.state.sources.get(page.src);
    const from = page.blank ? t("blankPage") : t("pageFrom", { p: page.index + 1, name: src?.name ?? "" });
    $("page-view-title").textContent = t("viewPage", { n: pos + 1, count: doc.pages.length, from });
    $("page-view-img").alt = $("page-view-title").textContent;
    $("zoom-level").textContent = `${Math.round(this.zoom * 100)} %`;
    $("btn-view-prev").disabled = pos === 0;
    $("btn-view-next").disabled = pos === doc.pages.length - 1;
    $("btn-zoom-out").disabled = this.zoom <= ZOOMS[0];
    $("btn-zoom-in").disabled = this.zoom >= ZOOMS[ZOOMS.length - 1];
    const body = $("page-view-body");
    const ratio = Math.min(2, window.devicePixelRatio || 1);
    const fit = Math.max(200, Math.min(body.clientWidth || 800, body.clientHeight || 600) - 32);
    const box = Math.min(6000, Math.round(fit * this.zoom * ratio));
    const serial = ++this.serial;
    let url;
    let size;
    try {
      if (page.blank) {
        const [w, h] = page.blank;
        const scale = box / Math.max(w, h);
        size = [Math.round(w * scale), Math.round(h * scale)];
        url = await this.cards.blankThumb(page.blank);
      } else {
        const r = await engine.render(page.src, page.index, box);
        url = await imageUrl(r);
        size = [r.width, r.height];
      }
    } catch (e) {
      if (serial === this.serial) this.fail(e);
      return;
    }
    if (serial !== this.serial || !$("page-view").open) {
      if (!page.blank) URL.revokeObjectURL(url);
      return;
    }
    const img = $("page-view-img");
    const old = this.url;
    this.url = page.blank ? null : url;
    img.src = url;
    if (old) URL.revokeObjectURL(old);
    await img.decode().catch(() => {});
    if (serial !== this.serial) return;
    img.style.width = `${size[0] / ratio}px`;
    img.style.height = `${size[1] / ratio}px`;
    img.style.transform = page.rotation ? `rotate(${page.rotation}deg)` : "";
    this.size = size;
  }
}
