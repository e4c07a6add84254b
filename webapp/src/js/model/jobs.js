// The workbench's long jobs: producing a document and handing it out (save,
// archive, split), one at a time, with progress and cancel. No DOM: the
// page passes what it shows through `ui`, and the tests pass stand-ins.
//
// ui: t(key, vars), native(), errorText(e), message(kind, text),
// progress(text, fraction), busy(on) (the page's busy state, shown and
// announced to the host).

import { pdfName, baseName } from "./model.js";
import { imageName, archiveName, zipSize, ImageZip, MAX_EXPORT_BYTES, MAX_EXPORT_PAGES } from "./imagexport.js";
import { normCrop } from "./crop.js";
import { Cancelled } from "../base/cancelled.js";

export function isCancel(e) {
  return e?.code === "cancelled";
}

export class Jobs {
  constructor({ wb, engine, host, ui }) {
    this.wb = wb;
    this.engine = engine;
    this.host = host;
    this.ui = ui;
    this.job = null; // {cancelled}
  }

  get busy() {
    return this.job !== null;
  }

  async run(work) {
    const { ui } = this;
    if (this.job) {
      ui.message("error", ui.t("busy"));
      return { status: "busy" };
    }
    const job = { cancelled: false };
    this.job = job;
    ui.busy(true);
    try {
      return await work(job);
    } catch (e) {
      if (!isCancel(e)) throw e;
      ui.message("info", ui.t("jobCancelled"));
      return { status: "cancelled" };
    } finally {
      this.job = null;
      ui.busy(false);
    }
  }

  // Stops the running job at its next step: the engine between its steps,
  // the sending between chunks.
  cancel() {
    if (!this.job || this.job.cancelled) return false;
    this.job.cancelled = true;
    this.engine.cancel();
    this.ui.progress(this.ui.t("cancelling"), null);
    return true;
  }

  // A document's bytes as pieces; the engine reports its steps, shown under
  // `label` as the `share` of the progress bar. onPiece and onRestart take
  // the pieces as they are written instead (see Engine.produce).
  // `info`: the document's properties as the user set them (Workbench.infoOf).
  produce(pages, title, { label = this.ui.t("producing"), share = [0, 1], onPiece, onRestart, info = null } = {}) {
    const { ui, wb } = this;
    ui.progress(label, share[0]);
    return this.engine.produce(
      pages,
      wb.sourceNames(pages),
      title,
      (done, total) => ui.progress(label, total ? share[0] + (share[1] - share[0]) * (done / total) : null),
      { onPiece, onRestart, info },
    );
  }

  checkDoc(doc) {
    if (!doc) return { status: "nothing" };
    if (!doc.pages.length) {
      this.ui.message("error", this.ui.t("emptyDoc"));
      return { status: "empty" };
    }
    return null;
  }

  // Tells the user what went wrong; the same text goes back in the result.
  // The engine stopping under a job is said plainly: nothing was written
  // (the host drops what it had), and the job can be run again once the
  // files are open again.
  failure(key, e) {
    if (e?.code === "lost") {
      const error = this.ui.t("jobEngineLost");
      this.ui.message("error", error);
      return { status: "error", error, lost: true };
    }
    const error = this.ui.errorText(e);
    this.ui.message("error", this.ui.t(key, { error }));
    return { status: "error", error };
  }

  // The document's bytes and their size (taken now: sending lets the pieces
  // go), or the failure to report; a cancel passes through. `making` as in
  // produceAndSend.
  async produceDoc(doc, making = {}) {
    try {
      const bytes = await this.produce(doc.pages.slice(), baseName(doc.name), { ...making, info: this.wb.infoOf(doc) });
      return { bytes, size: this.host.sizeOf(bytes) };
    } catch (e) {
      if (isCancel(e)) throw e;
      return { failed: this.failure("produceFailed", e) };
    }
  }

  // Makes the document and sends it to the host ("save" or "archive" under
  // `name`) while it is made: each piece goes as soon as the engine has
  // written it, so a large document is never whole in the page. Resolves to
  // {size, answer} (the upload's finish(): the path, null for a cancelled
  // panel, or the archived name) or {failed} (reported); a cancel passes
  // through. Whatever does not finish is given up in the host. `making`
  // ({label, share}) shows the making, onSent(sent, total) the sending
  // that is left once it is made.
  async produceAndSend(doc, kind, name, job, { making = {}, onSent, onPanel }) {
    const { ui, host } = this;
    const failedKey = kind === "archive" ? "archiveFailed" : "saveFailed";
    let upload;
    try {
      upload = await host.beginUpload(kind, name, { stop: () => job.cancelled });
    } catch (e) {
      return { failed: this.failure(failedKey, e) };
    }
    let size = 0;
    try {
      // Cancelled while the host was asked: the engine has not started.
      if (job.cancelled) throw new Cancelled("cancelled");
      try {
        await this.produce(doc.pages.slice(), baseName(doc.name), {
          ...making,
          info: this.wb.infoOf(doc),
          onPiece: (piece) => {
            size += piece.length;
            return upload.push(piece);
          },
          onRestart: () => {
            size = 0;
            upload.restart();
          },
        });
      } catch (e) {
        if (isCancel(e)) throw e;
        return { failed: this.failure("produceFailed", e) };
      }
      try {
        const answer = await upload.finish({ onProgress: onSent, onPanel });
        return { size, answer };
      } catch (e) {
        if (isCancel(e)) throw e;
        return { failed: this.failure(failedKey, e) };
      }
    } finally {
      upload.abort();
    }
  }

  // Save… (a download outside the host).
  save(doc) {
    const { ui, host } = this;
    const refused = this.checkDoc(doc);
    if (refused) return Promise.resolve(refused);
    return this.run(async (job) => {
      const name = pdfName(doc.name);
      if (!ui.native()) {
        const made = await this.produceDoc(doc);
        if (made.failed) return made.failed;
        host.downloadBytes(name, made.bytes);
        ui.message("success", ui.t("downloaded", { name }));
        return { status: "downloaded", name, size: made.size };
      }
      const sent = await this.produceAndSend(doc, "save", name, job, {
        onSent: (done, total) => ui.progress(ui.t("sending"), total ? done / total : 1),
        onPanel: () => ui.progress(ui.t("choosePlace"), null),
      });
      if (sent.failed) return sent.failed;
      const { size, answer: path } = sent;
      if (path === null) {
        ui.message("info", ui.t("saveCancelled"));
        return { status: "cancelled" };
      }
      ui.message("success", ui.t("saved", { path }));
      return { status: "saved", path, size };
    });
  }

  // Keep in archive (host only).
  archive(doc) {
    const { ui } = this;
    if (!ui.native()) return Promise.resolve({ status: "unavailable" });
    const refused = this.checkDoc(doc);
    if (refused) return Promise.resolve(refused);
    return this.run(async (job) => {
      const sent = await this.produceAndSend(doc, "archive", pdfName(doc.name), job, {
        onSent: (done, total) => ui.progress(ui.t("archiving"), total ? done / total : 1),
      });
      if (sent.failed) return sent.failed;
      ui.message("success", ui.t("archived", { name: sent.answer }));
      return { status: "archived", name: sent.answer, size: sent.size };
    });
  }

  // The current document's parts (Workbench.splitParts options, or
  // `parts`: [{name, pages}] made already), each produced and saved (a panel
  // each) or kept in the archive, in one job, each sent while it is made. A
  // save panel cancelled stops the rest.
  async split(options, where = "save") {
    const { ui, host, wb } = this;
    const parts = options.parts ?? wb.splitParts(options);
    if (!parts.length) return { status: "empty" };
    if (where === "archive" && !ui.native()) return { status: "unavailable" };
    const done = [];
    const result = await this.run(async (job) => {
      for (const [k, part] of parts.entries()) {
        const label = ui.t("splitPart", { k: k + 1, n: parts.length, name: part.name });
        const making = { label, share: [k / parts.length, (k + 0.5) / parts.length] };
        if (!ui.native()) {
          const made = await this.produceDoc(part, making);
          if (made.failed) return made.failed;
          host.downloadBytes(part.name, made.bytes);
          done.push({ name: part.name, size: made.size });
          continue;
        }
        const sent = await this.produceAndSend(part, where, part.name, job, {
          making,
          onSent: (sent, total) => ui.progress(label, (k + 0.5 + (total ? sent / total : 1) / 2) / parts.length),
          onPanel: where === "save" ? () => ui.progress(ui.t("choosePlace"), null) : undefined,
        });
        if (sent.failed) return sent.failed;
        if (where === "archive") {
          done.push({ name: sent.answer, size: sent.size });
          continue;
        }
        if (sent.answer === null) {
          ui.message("info", ui.t("saveCancelled"));
          return { status: "cancelled" };
        }
        done.push({ name: part.name, path: sent.answer, size: sent.size });
      }
      const kind = !ui.native() ? "downloaded" : where === "archive" ? "archived" : "saved";
      const key = { downloaded: "splitDownloaded", archived: "splitArchived", saved: "splitSaved" }[kind];
      ui.message("success", ui.t(key, { n: done.length }));
      return { status: kind };
    });
    return { ...result, parts: done };
  }

  // The pages `keys` of `doc` as PNG images drawn at `dpi`: one image as
  // it is, several in one ZIP (`zipLib`: fflate), saved (a download outside
  // the host) or kept in the archive (`where` "archive"). Each image goes to
  // the host as soon as it is drawn, and is sent before the next one is
  // drawn. Bounded: MAX_EXPORT_PAGES pages, MAX_EXPORT_BYTES written.
  exportImages(doc, keys, { dpi, where = "save", zipLib = null }) {
    const { ui, host, engine } = this;
    if (!doc) return Promise.resolve({ status: "nothing" });
    const chosen = [];
    doc.pages.forEach((page, i) => keys.has(page.key) && chosen.push({ page, place: i + 1 }));
    if (!chosen.length) {
      ui.message("error", ui.t("nothingSelected"));
      return Promise.resolve({ status: "empty" });
    }
    if (chosen.length > MAX_EXPORT_PAGES) {
      const error = ui.t("exportTooMany", { max: MAX_EXPORT_PAGES });
      ui.message("error", error);
      return Promise.resolve({ status: "error", error });
    }
    if (where === "archive" && !ui.native()) return Promise.resolve({ status: "unavailable" });
    const n = chosen.length;
    const single = n === 1;
    const name = single ? imageName(doc.name, chosen[0].place) : archiveName(doc.name, chosen.map((c) => c.place));
    return this.run(async (job) => {
      const stop = () => {
        if (job.cancelled) throw new Cancelled("cancelled");
      };
      let upload = null;
      if (ui.native()) {
        try {
          upload = await host.beginUpload(where, name, { stop: () => job.cancelled });
        } catch (e) {
          return this.failure("exportFailed", e);
        }
      }
      const kept = [];
      let size = 0;
      let sent = Promise.resolve();
      const out = (bytes) => {
        size += bytes.length;
        if (upload) sent = upload.push(bytes);
        else kept.push(bytes);
      };
      let zip = null;
      let reduced = 0;
      // Whatever does not finish is given up in the host.
      try {
        try {
          if (!single) zip = new ImageZip(zipLib, out);
          const names = [];
          for (const [k, { page, place }] of chosen.entries()) {
            stop();
            ui.progress(ui.t("exportingPage", { k: k + 1, n }), k / n);
            const image = await engine.imagePng(page, dpi);
            stop();
            if (image.reduced) reduced++;
            const file = imageName(doc.name, place);
            names.push({ name: file, size: image.bytes.length });
            if (zipSize(names) > MAX_EXPORT_BYTES) {
              const error = ui.t("exportTooLarge");
              ui.message("error", error);
              return { status: "error", error };
            }
            if (zip) zip.add(file, image.bytes);
            else out(image.bytes);
            // Sent before the next page is drawn: at most one image is held.
            await sent;
          }
          zip?.end();
          await sent;
        } catch (e) {
          if (isCancel(e)) throw e;
          return this.failure("exportFailed", e);
        }
        const extra = reduced ? ` ${ui.t("exportReduced", { n: reduced })}` : "";
        if (!upload) {
          host.downloadBytes(name, kept, single ? "image/png" : "application/zip");
          ui.message("success", ui.t("exportDownloaded", { n, name }) + extra);
          return { status: "downloaded", name, size, images: n, reduced };
        }
        let answer;
        try {
          answer = await upload.finish({
            onProgress: (done, total) => ui.progress(ui.t(where === "archive" ? "archiving" : "sending"), total ? done / total : 1),
            onPanel: where === "save" ? () => ui.progress(ui.t("choosePlace"), null) : undefined,
          });
        } catch (e) {
          if (isCancel(e)) throw e;
          return this.failure("exportFailed", e);
        }
        if (where === "archive") {
          ui.message("success", ui.t("exportArchived", { n, name: answer }) + extra);
          return { status: "archived", name: answer, size, images: n, reduced };
        }
        if (answer === null) {
          ui.message("info", ui.t("saveCancelled"));
          return { status: "cancelled" };
        }
        ui.message("success", ui.t("exportSaved", { n, path: answer }) + extra);
        return { status: "saved", path: answer, size, images: n, reduced };
      } finally {
        zip?.abort();
        upload?.abort();
      }
    });
  }

  // Crops the pages `keys` of `doc` to what they show: the white margins
  // round it found on each page drawn (a white page, and a blank one, are
  // left as they are). One edit once every page is looked at. Resolves to
  // {status: "trimmed", changed}.
  trimMargins(doc, keys) {
    const { ui, wb, engine } = this;
    const pages = doc ? doc.pages.filter((p) => keys.has(p.key) && !p.blank) : [];
    if (!pages.length) {
      ui.message("info", ui.t("trimNothing"));
      return Promise.resolve({ status: "trimmed", changed: 0 });
    }
    return this.run(async (job) => {
      const crops = new Map();
      for (const [k, p] of pages.entries()) {
        if (job.cancelled) throw new Cancelled("cancelled");
        ui.progress(ui.t("trimming", { k: k + 1, n: pages.length }), k / pages.length);
        let m;
        try {
          m = await engine.inkMargins(p.src, p.index);
        } catch (e) {
          if (isCancel(e)) throw e;
          return this.failure("trimFailed", e);
        }
        if (m) crops.set(p.key, normCrop(m));
      }
      if (job.cancelled) throw new Cancelled("cancelled");
      const changed = wb.setCrops(crops, doc);
      ui.message(changed ? "success" : "info", changed ? ui.t("trimmedPages", { n: changed }) : ui.t("trimNothing"));
      return { status: "trimmed", changed };
    });
  }
}
