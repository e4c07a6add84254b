// Builds the bytes of a document from a page list with pdf-lib. The pdf-lib
// namespace is passed in so that Node tests can run this without a browser.

import { normRotation } from "./model.js";

// pages: [{src, index, rotation}] in output order; sourceDoc(src) gives the
// loaded pdf-lib document of a source. The rotation is added to the page's
// own /Rotate.
export async function producePdf(PDFLib, pages, sourceDoc, { title } = {}) {
  const out = await PDFLib.PDFDocument.create();
  // One copyPages call per source keeps shared resources (fonts, images)
  // copied once. A page used twice must come from a separate call, or both
  // uses would be the same page object in the page tree.
  const bySource = new Map();
  pages.forEach((p, pos) => {
    if (!bySource.has(p.src)) bySource.set(p.src, []);
    bySource.get(p.src).push({ index: p.index, pos });
  });
  const copied = new Array(pages.length);
  for (const [src, uses] of bySource) {
    const doc = await sourceDoc(src);
    const count = doc.getPageCount();
    let rest = uses;
    while (rest.length) {
      const seen = new Set();
      const round = [];
      const later = [];
      for (const u of rest) {
        if (!Number.isInteger(u.index) || u.index < 0 || u.index >= count) {
          throw new RangeError(`page ${u.index + 1} does not exist`);
        }
        if (seen.has(u.index)) later.push(u);
        else {
          seen.add(u.index);
          round.push(u);
        }
      }
      const result = await out.copyPages(
        doc,
        round.map((u) => u.index),
      );
      round.forEach((u, i) => (copied[u.pos] = result[i]));
      rest = later;
    }
  }
  pages.forEach((p, pos) => {
    const page = out.addPage(copied[pos]);
    const extra = normRotation(p.rotation);
    if (extra) page.setRotation(PDFLib.degrees(normRotation(page.getRotation().angle + extra)));
  });
  out.setProducer("quibra");
  out.setCreator("quibra");
  if (title) out.setTitle(title);
  return out.save({ useObjectStreams: true });
}

// Loads a source with pdf-lib; encrypted files are refused because pdf-lib
// would copy their still-encrypted streams into a broken result.
export async function loadSource(PDFLib, bytes) {
  return PDFLib.PDFDocument.load(bytes, { updateMetadata: false });
}
