// The large view of a page: a dialog with the page drawn for the room the
// window offers, stepping through the document and zooming; in its crop
// mode, the whole page with a box the pointer draws, kept as the crop.

import { engine, imageUrl } from "../engine/engine.js";
import { croppedSize, marginsFromDrag, turnMargins } from "../model/crop.js";

const ZOOMS = [0.5, 0.75, 1, 1.5, 2, 3, 4];
const $ = (id) => document.getElementById(id);

export class PageView {
  // doc(): the document shown; cards: the page cards (focus, blank pages);
  // text(key, vars): the page's texts; fail(error): tells the user;
  // drawnSize(page): its size as the engine draws it (uncropped, unturned);
  // crop(key, margins): crops the page to margins of it as shown, and
  // resolves to an error text or null.
  // margins(key): the crop dialog for this page (the keyboard's way).
  constructor({ doc, state, cards, text, fail, drawnSize = () => null, crop = () => null, margins = () => {} }) {
    this.drawnSize = drawnSize;
    this.margins = margins;
    this.cropPage = crop;
    // Crop mode: the box drawn, as fractions of the page shown
    // {left, top, right, bottom}, and the drag under way.
    this.cropping = false;
    this.box = null;
    this.drag = null;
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
    $("btn-view-crop").addEventListener("click", () => (this.cropping ? this.endCrop() : this.startCrop()));
    $("btn-view-crop-apply").addEventListener("click", () => this.applyCrop());
    $("btn-view-crop-cancel").addEventListener("click", () => this.endCrop());
    $("btn-view-crop-margins").addEventListener("click", () => this.key && this.margins(this.key));
    // Escape leaves the crop mode before it closes the view.
    $("page-view").addEventListener("cancel", (e) => {
      if (!this.cropping) return;
      e.preventDefault();
      this.endCrop();
    });
    const body = $("page-view-body");
    body.addEventListener("pointerdown", (e) => this.dragStart(e));
    body.addEventListener("pointermove", (e) => this.dragMove(e));
    body.addEventListener("pointerup", (e) => this.dragEnd(e));
    body.addEventListener("pointercancel", (e) => this.dragEnd(e));
    body.addEventListener("scroll", () => this.drawBox(), { passive: true });
    $("page-view").addEventListener("keydown", (e) => {
      if (e.metaKey || e.altKey) return;
      if (this.cropping && e.key === "Enter" && e.target === body) {
        e.preventDefault();
        this.applyCrop();
        return;
      }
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
      this.setCropping(false);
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
    this.setCropping(false);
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
    // In crop mode the whole page is drawn, the crop shown as a box on it.
    const crop = this.cropping ? null : (page.crop ?? null);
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
        const [w, h] = croppedSize(page.blank, crop);
        const scale = box / Math.max(w, h);
        size = [Math.round(w * scale), Math.round(h * scale)];
        url = await this.cards.blankThumb([w, h]);
      } else {
        const r = await engine.render(page.src, page.index, box, crop);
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
    this.drawBox();
  }

  // ---- Crop mode ----

  page() {
    return this.doc()?.pages.find((p) => p.key === this.key) ?? null;
  }

  // The page's whole size in points as shown (turned, uncropped).
  shownSize(page) {
    const [w, h] = this.drawnSize(page) ?? [0, 0];
    return page.rotation % 180 ? [h, w] : [w, h];
  }

  setCropping(on) {
    this.cropping = on;
    this.drag = null;
    $("btn-view-crop").setAttribute("aria-pressed", String(on));
    $("view-crop-bar").hidden = !on;
    $("crop-box").hidden = !on;
    $("page-view").classList.toggle("cropping", on);
    $("view-crop-error").hidden = true;
  }

  // The whole page drawn, with its crop (if any) as the box to change.
  startCrop() {
    const page = this.page();
    if (!page || !(this.shownSize(page)[0] > 0)) return;
    const [w, h] = this.shownSize(page);
    const [top, right, bottom, left] = turnMargins(page.crop ?? [0, 0, 0, 0], page.rotation);
    this.box = { left: left / w, top: top / h, right: 1 - right / w, bottom: 1 - bottom / h };
    this.setCropping(true);
    $("page-view-body").focus();
    this.render();
  }

  endCrop() {
    if (!this.cropping) return;
    this.setCropping(false);
    this.render();
  }

  // The page was cropped elsewhere (the dialog): shown as it is now.
  refresh() {
    if (!$("page-view").open) return;
    this.setCropping(false);
    this.render();
  }

  // Crops the page to the box drawn; returns the error said, or null.
  applyCrop() {
    const page = this.page();
    if (!this.cropping || !page || !this.box) return null;
    const margins = marginsFromDrag(this.box, { left: 0, top: 0, right: 1, bottom: 1 }, this.shownSize(page));
    const error = margins ? this.cropPage(page.key, margins) : null;
    if (error) {
      $("view-crop-error").textContent = error;
      $("view-crop-error").hidden = false;
      return error;
    }
    this.endCrop();
    return null;
  }

  // The box as fractions of the page shown {left, top, right, bottom}, as
  // a drag would leave it (for the test hook).
  setBox(box) {
    if (!this.cropping) return false;
    this.box = { ...box };
    this.drawBox();
    return true;
  }

  // Where a pointer is on the page shown, as fractions of it.
  fraction(e) {
    const r = $("page-view-img").getBoundingClientRect();
    if (!(r.width > 0 && r.height > 0)) return null;
    const clamp = (v) => Math.max(0, Math.min(1, v));
    return { x: clamp((e.clientX - r.left) / r.width), y: clamp((e.clientY - r.top) / r.height) };
  }

  dragStart(e) {
    if (!this.cropping || e.button !== 0) return;
    const at = this.fraction(e);
    if (!at) return;
    e.preventDefault();
    $("page-view-body").setPointerCapture?.(e.pointerId);
    this.drag = at;
    this.box = { left: at.x, top: at.y, right: at.x, bottom: at.y };
    this.drawBox();
  }

  dragMove(e) {
    if (!this.drag) return;
    const at = this.fraction(e);
    if (!at) return;
    const from = this.drag;
    this.box = { left: Math.min(from.x, at.x), top: Math.min(from.y, at.y), right: Math.max(from.x, at.x), bottom: Math.max(from.y, at.y) };
    this.drawBox();
  }

  dragEnd(e) {
    if (!this.drag) return;
    this.dragMove(e);
    this.drag = null;
  }

  // The box over the page's picture, where the fractions put it.
  drawBox() {
    const el = $("crop-box");
    if (!this.cropping || !this.box) return;
    const body = $("page-view-body");
    const r = $("page-view-img").getBoundingClientRect();
    const b = body.getBoundingClientRect();
    const x0 = r.left - b.left + body.scrollLeft;
    const y0 = r.top - b.top + body.scrollTop;
    el.style.left = `${x0 + this.box.left * r.width}px`;
    el.style.top = `${y0 + this.box.top * r.height}px`;
    el.style.width = `${(this.box.right - this.box.left) * r.width}px`;
    el.style.height = `${(this.box.bottom - this.box.top) * r.height}px`;
  }
}
