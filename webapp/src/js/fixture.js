// A small test PDF made with pdf-lib, shared by the Node fixture generator
// and the page's test hook. Each page tells where it came from by its size:
// width 300 + 10 × page index, height 400 + 10 × (label letter − "A"), so a
// test can recognise pages after merging and reordering without reading text.

export function fixtureSize(label, index) {
  const letter = String(label || "A").toUpperCase().charCodeAt(0);
  const offset = letter >= 65 && letter <= 90 ? letter - 65 : 0;
  return [300 + 10 * index, 400 + 10 * offset];
}

export async function makeFixturePdf(PDFLib, pageCount = 3, label = "A") {
  const doc = await PDFLib.PDFDocument.create();
  const font = await doc.embedFont(PDFLib.StandardFonts.Helvetica);
  for (let i = 0; i < pageCount; i++) {
    const [w, h] = fixtureSize(label, i);
    const page = doc.addPage([w, h]);
    page.drawRectangle({
      x: 12,
      y: 12,
      width: w - 24,
      height: h - 24,
      borderColor: PDFLib.rgb(0.2, 0.35, 0.8),
      borderWidth: 4,
    });
    // An arrow pointing up shows the rotation on a thumbnail.
    page.drawLine({ start: { x: w / 2, y: 60 }, end: { x: w / 2, y: h - 170 }, thickness: 6 });
    page.drawLine({ start: { x: w / 2 - 30, y: h - 200 }, end: { x: w / 2, y: h - 170 }, thickness: 6 });
    page.drawLine({ start: { x: w / 2 + 30, y: h - 200 }, end: { x: w / 2, y: h - 170 }, thickness: 6 });
    page.drawText(`${label} ${i + 1}`, { x: 36, y: h - 120, size: 72, font });
  }
  doc.setTitle(`quibra fixture ${label}`);
  doc.setProducer("quibra");
  return doc.save();
}
