// Pages as PNG images, without the DOM: how large each is drawn, the names,
// and the ZIP file that holds several (stored, not compressed: a PNG is
// compressed already). The ZIP is written by fflate, handed in by the
// caller (the page loads it from the web root, the tests from Node).

import { baseName, rangeText } from "./model.js";

export const DPI_CHOICES = [72, 150, 300];
export const DEFAULT_DPI = 150;
// The most pixels one image may have, and the longest side: a poster at
// 300 dpi would ask for gigabytes of pixels. Such a page is drawn at the
// resolution that fits.
export const MAX_PIXELS = 40_000_000;
export const MAX_SIDE = 16384;
// The most one export may write: the ZIP is plain (no ZIP64), and the host
// holds a save whole until it is written.
export const MAX_EXPORT_BYTES = 2 ** 31 - 1;
// The most pages one export takes (a plain ZIP's entries).
export const MAX_EXPORT_PAGES = 65535;
// What a ZIP adds per file beyond its name (headers, data descriptor,
// central directory entry) and at its end.
const ZIP_ENTRY = 30 + 16 + 46;
const ZIP_END = 22;

// How a page of `size` [w, h] points (as shown) is drawn at `dpi`:
// {scale (pixels a point), width, height, reduced (true when the bounds
// made it smaller than asked)}.
export function imageScale([w, h], dpi) {
  const want = dpi / 72;
  const pw = Math.max(1, w);
  const ph = Math.max(1, h);
  const scale = Math.min(want, Math.sqrt(MAX_PIXELS / (pw * ph)), MAX_SIDE / Math.max(pw, ph));
  return {
    scale,
    width: Math.max(1, Math.round(pw * scale)),
    height: Math.max(1, Math.round(ph * scale)),
    reduced: scale < want - 1e-9,
  };
}

// "report-p3.png" for the page at 1-based place 3 of "report.pdf".
export function imageName(docName, place) {
  return `${baseName(docName)}-p${place}.png`;
}

// The ZIP's name: after the pages it holds, as a split part is, when that
// stays short; else after the document alone.
export function archiveName(docName, places) {
  const range = rangeText(places);
  return range.length <= 40 ? `${baseName(docName)}-p${range}.zip` : `${baseName(docName)}-png.zip`;
}

const utf8 = new TextEncoder();

// What a ZIP of files with these names and sizes (bytes) takes.
export function zipSize(entries) {
  let n = ZIP_END;
  for (const { name, size } of entries) n += ZIP_ENTRY + 2 * utf8.encode(name).length + size;
  return n;
}

// A ZIP written as files are added: each piece goes to `onData(bytes)` as
// soon as it is made (the host receives it while the next page is drawn).
// `fflate`: the fflate module (Zip, ZipPassThrough).
export class ImageZip {
  constructor(fflate, onData) {
    this.fflate = fflate;
    this.error = null;
    this.ended = false;
    this.size = 0;
    this.zip = new fflate.Zip((err, chunk) => {
      if (err) {
        this.error ??= err;
        return;
      }
      this.size += chunk.length;
      onData(chunk);
    });
  }

  // Adds a file of these bytes, stored as they are.
  add(name, bytes, mtime = new Date()) {
    const file = new this.fflate.ZipPassThrough(name);
    file.mtime = mtime;
    this.zip.add(file);
    file.push(bytes, true);
    if (this.error) throw this.error;
  }

  // Writes the central directory: the ZIP is whole.
  end() {
    this.zip.end();
    this.ended = true;
    if (this.error) throw this.error;
  }

  abort() {
    if (!this.ended) this.zip.terminate();
    this.ended = true;
  }
}
