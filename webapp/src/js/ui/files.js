// Files in and out of the engine: opening (passwords asked, a batch
// reported once), closing (the engine's memory given back), and the
// engine started afresh when its worker stops or grows large, the open
// documents kept.

import { $ } from "./dom.js";
import { Recovery } from "../model/recovery.js";
import { base64ToBytes } from "../base/base64.js";
import { isPdfBytes, pdfName } from "../model/model.js";
import { imageKind, readPng, jpegPdf, pixelsPdf, imageDocName, IMAGE_LIMITS, ImageError } from "../engine/imagepdf.js";
import { decodePixels } from "./pixels.js";

// Bytes in hand up to this size go to the engine as a copy (see openBytes).
const DIRECT_BYTES = 64 << 20;

// A failure already said in the user's words.
class UserError extends Error {}

const IMAGE_ERRORS = { truncated: "imageTruncated", tooLarge: "imageTooLarge", unsupported: "imageUnsupported", damaged: "imageDamaged" };

export class Files {
  // view: the workspace (renderAll); controls: focusHome;
  // busy(): a job runs; ask(name, wrong): the password dialog.
  constructor({ wb, state, engine, thumbs, cards, view, controls, status, ask, busy, text, errorText }) {
    Object.assign(this, { wb, state, engine, thumbs, cards, view, controls, status, ask, busy, errorText });
    this.t = text;
    // Files handed to the engine and not yet opened: source id -> {name, file}.
    this.opening = new Map();
    this.recovery = new Recovery({ wb, engine, opening: this.opening });
    // What the host's parts of a batch opened so far, while more are to come.
    this.continued = null;
    engine.onHeavy = () => this.renewHeavy();
    engine.onLost = (e) => this.lost(e);
  }

  wire() {
    const input = $("file-input");
    $("btn-open").addEventListener("click", () => this.pick());
    $("btn-open-empty").addEventListener("click", () => this.pick());
    input.addEventListener("change", () => {
      if (input.files?.length) this.openFileList(input.files);
    });
  }

  // The system's file chooser.
  pick() {
    const input = $("file-input");
    input.value = "";
    input.click();
  }

  // Hands the bytes to the engine; a document that needs a password asks for
  // it until the right one is given or the user gives up.
  // `bytes`: a Uint8Array, or a File read by the engine itself.
  async openBytes(name, bytes) {
    const { wb, t, engine } = this;
    const head = bytes instanceof Blob ? new Uint8Array(await bytes.slice(0, 1030).arrayBuffer()) : bytes;
    let image = false;
    if (!isPdfBytes(head)) {
      const kind = imageKind(head);
      if (!kind) throw new UserError(t("notPdf", { name }));
      // An image opens as a one-page document, made here; from then on it
      // is a PDF like any other (the engine draws it, a save copies it).
      bytes = await this.imageAsPdf(name, bytes, kind);
      image = true;
    }
    if (await this.recovery.refused(bytes)) throw new UserError(t("engineRefused", { name }));
    const src = wb.reserveSource();
    // The page keeps the file (a File as it is, being read from its disk;
    // bytes in hand as a Blob): should the engine stop, they open it again.
    // Bytes in hand go to the engine as a copy of their own rather than
    // through the Blob, which the engine would read back from the browser's
    // blob store (slower than opening the file), and the Blob is made while
    // the engine opens its copy. A very large file goes through the Blob:
    // two more copies of it would weigh more than the time saved.
    let file = bytes instanceof Blob ? bytes : bytes.length > DIRECT_BYTES ? new Blob([bytes], { type: "application/pdf" }) : null;
    this.opening.set(src, { name, file: file ?? bytes });
    let opened;
    try {
      const asked = this.openSource(src, name, file ?? bytes.slice());
      if (!file) {
        file = new Blob([bytes], { type: "application/pdf" });
        this.opening.set(src, { name, file });
      }
      // The document view's first layout (Workspace.warm), while this
      // thread only waits for the engine.
      setTimeout(() => this.view.warm(), 0);
      opened = await asked;
    } finally {
      this.opening.delete(src);
    }
    const doc = wb.addSource(src, name, opened.pages, opened.sizes, { file, password: opened.password });
    if (image) wb.rename(doc.id, pdfName(imageDocName(name)));
    // The first screen's thumbnails are asked for now: the engine draws them
    // while this thread builds the page cards.
    const source = wb.sources.get(src);
    this.cards.drawFirst(source, opened.pages);
    // The other pages' sizes (for blank pages inserted beside them) once the
    // first screen is drawn.
    if (opened.sizes.length < opened.pages) {
      this.cards
        .afterFirstScreen(doc)
        .then(() => engine.sizes(src, opened.sizes.length))
        .then((rest) => wb.setSizes(src, opened.sizes.length, rest))
        .catch(() => {});
    }
    return doc;
  }

  // A JPEG or PNG (bytes or a File) as the bytes of a one-page PDF; a file
  // that cannot be one fails with a message naming it, alone.
  async imageAsPdf(name, bytes, kind) {
    const { t } = this;
    const size = bytes instanceof Blob ? bytes.size : bytes.length;
    if (size > IMAGE_LIMITS.bytes) throw new UserError(t("imageTooLarge", { name }));
    const data = bytes instanceof Blob ? new Uint8Array(await bytes.arrayBuffer()) : bytes;
    try {
      if (kind === "jpeg") return jpegPdf(data);
      const head = readPng(data);
      let pixels;
      try {
        pixels = await decodePixels(new Blob([data], { type: "image/png" }));
      } catch {
        throw new ImageError("damaged", "the browser cannot decode it");
      }
      if (pixels.width !== head.width || pixels.height !== head.height) throw new ImageError("damaged", "decoded at another size");
      return await pixelsPdf(pixels, { dpi: head.dpi, gray: head.gray });
    } catch (e) {
      if (e instanceof ImageError) throw new UserError(t(IMAGE_ERRORS[e.code] ?? "imageDamaged", { name }));
      throw e;
    }
  }

  // Opens a file in the engine: {pages, sizes, password}. When the engine
  // stops meanwhile, the file it was on is named once the others are open
  // again; a file that only waited its turn is tried once more.
  async openSource(src, name, file, again = true) {
    try {
      try {
        return { ...(await this.engine.open(src, file)), password: "" };
      } catch (e) {
        if (e?.code !== "password") throw e;
        return await this.askPassword(src, name);
      }
    } catch (e) {
      if (e instanceof UserError) throw e;
      if (e?.code !== "lost") throw this.openError(name, e);
      const result = await this.recovery.lost(e);
      // The file as the page keeps it: the engine took the bytes it was given.
      if (again && e.src !== src) return this.openSource(src, name, this.opening.get(src)?.file ?? file, false);
      throw new UserError(this.recoveredText(result, false));
    }
  }

  openError(name, e) {
    const { t } = this;
    if (e?.code === "damaged" || e?.code === "unsupported") return new UserError(t("damaged", { name }));
    if (e?.code === "memory" || e?.code === "lost") return new UserError(t("tooLarge", { name }));
    return new UserError(t("engineFailed", { error: this.errorText(e) }));
  }

  async askPassword(src, name) {
    let wrong = false;
    for (;;) {
      const password = await this.ask(name, wrong);
      if (password === null) {
        this.engine.close(src);
        throw new UserError(this.t("passwordCancelled", { name }));
      }
      try {
        return { ...(await this.engine.unlock(src, password)), password };
      } catch (e) {
        if (e?.code !== "password") throw e;
        wrong = true;
      }
    }
  }

  // Opens a batch; reports what opened and the first failure. A batch given in
  // parts adds each to the same `done` and is reported after its last
  // (`report`). Returns the ids of the new documents.
  async openBatch(items, done = { opened: [], errors: [] }, report = true) {
    const { t, state, status } = this;
    const { opened, errors } = done;
    const before = opened.length;
    for (const item of items) {
      // A file that failed (one given up at the password prompt) stays said
      // while the next opens, not only once the batch ends.
      if (!state.busy) status.progress([...errors, t("opening", { name: item.name })].join(" "), null);
      try {
        const bytes = await item.bytes();
        opened.push(await this.openBytes(item.name, bytes));
      } catch (e) {
        errors.push(e instanceof UserError ? e.message : t("openFailed", { name: item.name, error: this.errorText(e) }));
        if (!state.busy) status.message("error", errors.join(" "));
      }
      this.view.renderAll();
      // The password prompt closed with the focus on nothing: it goes to the
      // document shown.
      const now = document.activeElement;
      if ((!now || now === document.body) && !document.querySelector("dialog[open]")) this.controls.focusHome();
    }
    if (!state.busy) status.hideProgress();
    if (!report) return opened.slice(before).map((d) => d.id);
    if (errors.length) status.message("error", errors.join(" "));
    else if (opened.length === 1) status.message("success", t("opened", { name: opened[0].name }));
    else if (opened.length > 1) status.message("success", t("openedMany", { n: opened.length }));
    else if (!state.busy) status.message("idle", "");
    return opened.slice(before).map((d) => d.id);
  }

  // Files the host hands over as {name, b64}; `more`: parts of this batch
  // are still to come.
  openEncoded(files, more = false) {
    const list = Array.isArray(files) ? files : [];
    const done = this.continued ?? { opened: [], errors: [] };
    this.continued = more ? done : null;
    return this.openBatch(
      list.map((f) => ({
        name: typeof f?.name === "string" && f.name ? f.name : "documento.pdf",
        bytes: async () => base64ToBytes(typeof f?.b64 === "string" ? f.b64 : ""),
      })),
      done,
      !more,
    );
  }

  openFileList(fileList) {
    return this.openBatch([...fileList].map((f) => ({ name: f.name, bytes: async () => f })));
  }

  closeDoc(id) {
    this.releaseSources(this.wb.close(id));
    this.view.renderAll();
    this.renewEngineIfFree();
  }

  // Frees the files that no document (nor its undo history) uses any more.
  releaseSources(ids) {
    for (const id of ids) {
      this.thumbs.drop(id);
      this.engine.close(id);
    }
  }

  // With no document open the engine holds nothing the page needs: a fresh
  // worker gives back all the memory it took (see Engine.renewWhenIdle).
  renewEngineIfFree() {
    const { wb } = this;
    if (!wb.docs.length) this.engine.renewWhenIdle(() => !wb.docs.length && !this.opening.size && !this.busy());
  }

  // A worker whose memory grew large (a huge page drawn, a large save) is
  // given back while the page is idle: the files open again in a fresh one,
  // their cards and thumbnails kept.
  renewHeavy() {
    const { engine } = this;
    if (this.busy() || this.opening.size || !this.wb.sources.size) return;
    this.recovery
      .renew()
      .then(() => (engine.floor = engine.memory))
      .catch(() => {});
  }

  // The worker stopped (a file that inflated past its memory, say): the file
  // it was on is closed, the others are opened again in a fresh worker from
  // the bytes the page holds, with their edits, and the cards drawn again.
  async lost(e) {
    const job = this.busy();
    const had = this.state.docs.length > 0 || this.opening.size > 0;
    // The files opened again start a fresh worker; with none, the next call
    // does (the engine is compiled already), so that a worker that cannot
    // load is not started again and again.
    const result = await this.recovery.lost(e);
    for (const id of result.released) this.thumbs.drop(id);
    this.cards.clear();
    this.view.renderAll();
    if (had || job) this.status.message("error", this.recoveredText(result, job));
  }

  // What the user is told once the engine started again: the file it
  // stopped on, closed, and (`job`) a save or archive that was under way.
  recoveredText({ culprits, closed }, job) {
    const { t } = this;
    const names = [...new Set(culprits)];
    const parts = [names.length ? t("engineStoppedBy", { name: names.join(", ") }) : t("engineRestarted")];
    // Other documents that showed its pages (a merge, say).
    const others = closed.filter((n) => !names.includes(n));
    if (others.length) parts.push(t("engineClosedDocs", { names: others.join(", ") }));
    if (this.wb.docs.length) parts.push(t("engineReopened"));
    if (job) parts.push(t("engineJobUndone"));
    return parts.join(" ");
  }
}
