// A small test PDF written by hand (no library), shared by the Node fixture
// generator, the tests and the page's test hook. Each page tells where it came
// from by its size: width 300 + 10 × page index, height 400 + 10 × (label
// letter − "A"), so a test can recognise pages after merging and reordering
// without reading text.
//
// With `outline`, the document has bookmarks: "L chapter" over "L page n" for
// every page, each to its page. With `links`, every page has two links at its
// top: one to the next page by an explicit destination (the last page's goes
// to the first) and one to the previous page by a named destination
// ("page.N", as LaTeX writes them).

import { concatBytes } from "../base/base64.js";
import { latin1Bytes } from "./pdfbytes.js";

export function fixtureSize(label, index) {
  const letter = String(label || "A").toUpperCase().charCodeAt(0);
  const offset = letter >= 65 && letter <= 90 ? letter - 65 : 0;
  return [300 + 10 * index, 400 + 10 * offset];
}

// A PDF literal string, its delimiters escaped; each character is written as
// one byte (Latin-1, which PDFDocEncoding agrees with for letters).
function pdfString(s) {
  return `(${String(s).replace(/[\\()]/g, (c) => `\\${c}`)})`;
}

// `linkPrefix`: the named destinations are linkPrefix + page number.
export function makeFixturePdf(pageCount = 3, label = "A", { outline = false, links = false, linkPrefix = "page." } = {}) {
  const objects = []; // index i holds the body of object i + 1
  const add = (body) => {
    objects.push(body);
    return objects.length;
  };
  const reserve = () => add(null);
  const catalog = reserve();
  const pagesRoot = reserve();
  const font = add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  const pageIds = [];
  for (let i = 0; i < pageCount; i++) pageIds.push(reserve());
  const names = [];
  pageIds.forEach((id, i) => {
    const [w, h] = fixtureSize(label, i);
    // Border, an arrow pointing up (shows the rotation on a thumbnail), label.
    const content = [
      "0.2 0.35 0.8 RG 4 w",
      `12 12 ${w - 24} ${h - 24} re S`,
      "0 0 0 RG 6 w",
      `${w / 2} 60 m ${w / 2} ${h - 170} l S`,
      `${w / 2 - 30} ${h - 200} m ${w / 2} ${h - 170} l ${w / 2 + 30} ${h - 200} l S`,
      `BT /F1 72 Tf 36 ${h - 120} Td ${pdfString(`${label} ${i + 1}`)} Tj ET`,
    ].join("\n");
    const stream = add(`<< /Length ${content.length} >>\nstream\n${content}\nendstream`);
    const annots = [];
    if (links && pageCount > 1) {
      const next = pageIds[(i + 1) % pageCount];
      annots.push(add(`<< /Type /Annot /Subtype /Link /Rect [20 ${h - 40} 140 ${h - 20}] /Border [0 0 0] /Dest [${next} 0 R /XYZ null null null] >>`));
      const prev = (i + pageCount - 1) % pageCount;
      annots.push(
        add(`<< /Type /Annot /Subtype /Link /Rect [160 ${h - 40} 280 ${h - 20}] /Border [0 0 0] /A << /S /GoTo /D ${pdfString(`${linkPrefix}${prev + 1}`)} >> >>`),
      );
    }
    if (links) names.push([`${linkPrefix}${i + 1}`, `[${id} 0 R /XYZ 0 ${h} null]`]);
    objects[id - 1] =
      `<< /Type /Page /Parent ${pagesRoot} 0 R /MediaBox [0 0 ${w} ${h}] /Resources << /Font << /F1 ${font} 0 R >> >> ` +
      `/Contents ${stream} 0 R${annots.length ? ` /Annots [${annots.map((a) => `${a} 0 R`).join(" ")}]` : ""} >>`;
  });
  objects[pagesRoot - 1] = `<< /Type /Pages /Kids [${pageIds.map((id) => `${id} 0 R`).join(" ")}] /Count ${pageCount} >>`;

  let extra = "";
  if (outline && pageCount > 0) {
    const root = reserve();
    const chapter = reserve();
    const kids = pageIds.map(() => reserve());
    kids.forEach((id, i) => {
      const sib = [i > 0 ? `/Prev ${kids[i - 1]} 0 R` : "", i < kids.length - 1 ? `/Next ${kids[i + 1]} 0 R` : ""].join(" ");
      objects[id - 1] = `<< /Title ${pdfString(`${label} page ${i + 1}`)} /Parent ${chapter} 0 R ${sib} /Dest [${pageIds[i]} 0 R /Fit] >>`;
    });
    objects[chapter - 1] =
      `<< /Title ${pdfString(`${label} chapter`)} /Parent ${root} 0 R /First ${kids[0]} 0 R /Last ${kids[kids.length - 1]} 0 R ` +
      `/Count ${kids.length} /Dest [${pageIds[0]} 0 R /Fit] >>`;
    objects[root - 1] = `<< /Type /Outlines /First ${chapter} 0 R /Last ${chapter} 0 R /Count ${kids.length + 1} >>`;
    extra += ` /Outlines ${root} 0 R /PageMode /UseOutlines`;
  }
  if (names.length) {
    names.sort((a, b) => (a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0));
    const tree = add(`<< /Names [${names.map(([n, d]) => `${pdfString(n)} ${d}`).join(" ")}] >>`);
    extra += ` /Names << /Dests ${tree} 0 R >>`;
  }
  objects[catalog - 1] = `<< /Type /Catalog /Pages ${pagesRoot} 0 R${extra} >>`;
  const info = add(`<< /Title ${pdfString(`quibra fixture ${label}`)} /Producer (quibra) >>`);

  return writePdf(objects, `/Root ${catalog} 0 R /Info ${info} 0 R`);
}


// A PDF of objects 1..n with a classic cross-reference table. bodies[i] is
// object i + 1: its text, or [dictionary text, data bytes] for a stream;
// `trailer` is what the trailer holds besides /Size.
export function writePdf(bodies, trailer) {
  const parts = [];
  let at = 0;
  const push = (bytes) => {
    parts.push(bytes);
    at += bytes.length;
  };
  push(latin1Bytes("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n"));
  const offsets = bodies.map((body, i) => {
    const start = at;
    if (typeof body === "string") push(latin1Bytes(`${i + 1} 0 obj\n${body}\nendobj\n`));
    else {
      push(latin1Bytes(`${i + 1} 0 obj\n${body[0]}\nstream\n`));
      push(body[1]);
      push(latin1Bytes("\nendstream\nendobj\n"));
    }
    return start;
  });
  let tail = `xref\n0 ${bodies.length + 1}\n0000000000 65535 f \n`;
  for (const off of offsets) tail += `${String(off).padStart(10, "0")} 00000 n \n`;
  tail += `trailer\n<< /Size ${bodies.length + 1} ${trailer} >>\nstartxref\n${at}\n%%EOF\n`;
  push(latin1Bytes(tail));
  return concatBytes(parts);
}
