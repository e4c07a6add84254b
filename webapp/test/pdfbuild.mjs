// Builds small PDFs by hand for the copier's tests: objects written plainly
// or packed in an object stream, listed by a classic table, a
// cross-reference stream (with a PNG predictor) or both (a hybrid file).
import { deflateSync } from "node:zlib";
import { concatBytes } from "../src/js/base/base64.js";

const latin1 = (s) => Uint8Array.from(s, (c) => c.charCodeAt(0) & 255);

const join = concatBytes;

// PNG "Up" rows, as cross-reference streams are usually written.
function predictUp(rows, width) {
  const out = new Uint8Array(rows.length * (width + 1));
  rows.forEach((row, r) => {
    out[r * (width + 1)] = 2;
    for (let i = 0; i < width; i++) out[r * (width + 1) + 1 + i] = (row[i] - (r ? rows[r - 1][i] : 0)) & 255;
  });
  return out;
}

function field(v, width) {
  const out = [];
  for (let i = width - 1; i >= 0; i--) out.push(Math.floor(v / 256 ** i) % 256);
  return out;
}

// objects: {num: body}; a body is a string, or {dict, data} for a stream
// (dict without /Length; data a string). packed: numbers that go in an
// object stream, one stream per `perStream`. xref: "table", "stream" or
// "hybrid".
export function buildPdf(objects, { root = 1, packed = [], perStream = Infinity, xref = "table", info = null } = {}) {
  const nums = Object.keys(objects).map(Number);
  let next = Math.max(...nums) + 1;
  const parts = [latin1("%PDF-1.5\n%\xE2\xE3\xCF\xD3\n")];
  let pos = parts[0].length;
  const where = new Map(); // num -> [1, offset] or [2, stream, index]
  const put = (num, body) => {
    where.set(num, [1, pos]);
    const bytes = typeof body === "string" ? latin1(`${num} 0 obj\n${body}\nendobj\n`) : body;
    if (typeof body !== "string") {
      parts.push(latin1(`${num} 0 obj\n`), bytes, latin1("\nendobj\n"));
      pos += `${num} 0 obj\n`.length + bytes.length + "\nendobj\n".length;
      return;
    }
    parts.push(bytes);
    pos += bytes.length;
  };
  const stream = (dict, data) => {
    const bytes = typeof data === "string" ? latin1(data) : data;
    return join([latin1(`<< ${dict} /Length ${bytes.length} >>\nstream\n`), bytes, latin1("\nendstream")]);
  };
  for (const num of nums) {
    if (packed.includes(num)) continue;
    const body = objects[num];
    put(num, typeof body === "string" ? body : stream(body.dict, body.data));
  }
  for (let from = 0; from < packed.length; from += perStream) {
    const group = packed.slice(from, from + perStream);
    const stm = next++;
    let head = "";
    let bodies = "";
    group.forEach((num, i) => {
      head += `${num} ${bodies.length} `;
      bodies += `${objects[num]}\n`;
      where.set(num, [2, stm, i]);
    });
    const data = deflateSync(latin1(head + bodies));
    put(stm, stream(`/Type /ObjStm /N ${group.length} /First ${head.length} /Filter /FlateDecode`, data));
  }
  const infoRef = info ? ` /Info ${info} 0 R` : "";
  const size = Math.max(next, ...where.keys()) + (xref === "table" ? 0 : 1);
  const entryRow = (num) => {
    const w = where.get(num);
    if (!w) return [0, ...field(0, 4), 0, 0];
    return w[0] === 1 ? [1, ...field(w[1], 4), 0, 0] : [2, ...field(w[1], 4), ...field(w[2], 2)];
  };
  let xrefStreamAt = null;
  if (xref !== "table") {
    // In a hybrid file the stream lists only the packed objects.
    const listed = xref === "hybrid" ? packed : [...Array(size).keys()];
    const xnum = size - 1;
    if (xref !== "hybrid") where.set(xnum, [1, pos]);
    const rows = listed.map((n) => (n === xnum ? [1, ...field(pos, 4), 0, 0] : entryRow(n)));
    const index = xref === "hybrid" ? packed.map((n) => `${n} 1`).join(" ") : `0 ${size}`;
    const data = deflateSync(predictUp(rows, 7));
    xrefStreamAt = pos;
    put(
      xnum,
      stream(
        `/Type /XRef /Size ${size} /W [1 4 2] /Index [${index}] /Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns 7 >>` +
          (xref === "stream" ? ` /Root ${root} 0 R${infoRef}` : ""),
        data,
      ),
    );
  }
  if (xref === "stream") {
    parts.push(latin1(`startxref\n${xrefStreamAt}\n%%EOF\n`));
    return join(parts);
  }
  // A hybrid file's table leaves out the packed objects: readers take a
  // free entry there as final.
  const rows = [...Array(size).keys()].filter((n) => xref !== "hybrid" || !packed.includes(n));
  let table = "xref\n";
  for (let i = 0; i < rows.length; ) {
    let j = i;
    while (j + 1 < rows.length && rows[j + 1] === rows[j] + 1) j++;
    table += `${rows[i]} ${j - i + 1}\n`;
    for (let k = i; k <= j; k++) {
      const w = where.get(rows[k]);
      table += w && w[0] === 1 ? `${String(w[1]).padStart(10, "0")} 00000 n \n` : `0000000000 ${rows[k] ? "00000" : "65535"} f \n`;
    }
    i = j + 1;
  }
  const hybrid = xref === "hybrid" ? ` /XRefStm ${xrefStreamAt}` : "";
  table += `trailer\n<< /Size ${size} /Root ${root} 0 R${infoRef}${hybrid} >>\nstartxref\n${pos}\n%%EOF\n`;
  parts.push(latin1(table));
  return join(parts);
}

// Appends an incremental update that replaces or adds `objects` ({num:
// body string}).
export function appendUpdate(bytes, objects, { root = 1 } = {}) {
  const text = new TextDecoder("latin1").decode(bytes);
  const prev = Number(/startxref\s+(\d+)\s+%%EOF\s*$/.exec(text)[1]);
  const size = Number(/\/Size (\d+)/.exec(text.slice(prev))[1]);
  let out = "";
  let table = "xref\n";
  for (const [num, body] of Object.entries(objects)) {
    table += `${num} 1\n${String(bytes.length + out.length).padStart(10, "0")} 00000 n \n`;
    out += `${num} 0 obj\n${body}\nendobj\n`;
  }
  const at = bytes.length + out.length;
  out += `${table}trailer\n<< /Size ${size} /Root ${root} 0 R /Prev ${prev} >>\nstartxref\n${at}\n%%EOF\n`;
  return join([bytes, latin1(out)]);
}

// Three pages under two levels of the tree, taking /Resources, /MediaBox,
// /CropBox and /Rotate (indirect) from their ancestors; one page overrides
// them. Content draws text and a box so that renderings differ by page.
export function inheritedObjects() {
  const content = (label) => ({ dict: "", data: `0 0 1 RG 4 w 20 20 120 60 re S BT /F1 36 Tf 30 100 Td (${label}) Tj ET` });
  return {
    1: "<< /Type /Catalog /Pages 2 0 R >>",
    2: "<< /Type /Pages /Kids [3 0 R 10 0 R] /Count 3 /Resources << /Font << /F1 5 0 R >> >> /MediaBox [0 0 300 400] /Rotate 6 0 R >>",
    3: "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R 7 0 R] /Count 2 /MediaBox [0 0 200 500] /CropBox [10 10 190 490] >>",
    4: "<< /Type /Page /Parent 3 0 R /Contents 8 0 R >>",
    5: "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    6: "90",
    7: "<< /Type /Page /Parent 3 0 R /Contents 9 0 R /Rotate 0 /MediaBox [0 0 250 250] >>",
    8: content("one"),
    9: content("two"),
    10: "<< /Type /Page /Parent 2 0 R /Contents 11 0 R /Rotate -90 >>",
    11: content("three"),
  };
}

// A three-page document with a part of each kind a save must keep: a form
// (a text field, a check box, a field with widgets on pages 1 and 3, one
// without a widget), page labels (i, A-5, A-6), an attached file and a file
// attachment annotation, a layer, a structure tree, named destinations no
// link uses, bookmarks (two opening another file, at a page and at a named destination, one
// a web address), and the catalog's
// metadata, viewer preferences, page mode and layout, language, mark info
// and output intent, and document information (object 104, for the
// trailer's /Info). `tag` tells documents apart on their pages and in the
// field values.
export function richObjects(tag = "A") {
  const ap = (text) => ({ dict: "/Type /XObject /Subtype /Form /BBox [0 0 140 30] /Resources << /Font << /Helv 31 0 R >> >>", data: `/Tx BMC BT /Helv 12 Tf 0 g 4 10 Td (${text}) Tj ET EMC` });
  const content = (n) => ({
    dict: "",
    data:
      `/P << /MCID 0 >> BDC BT /F1 28 Tf 30 330 Td (${tag} page ${n}) Tj ET EMC ` +
      (n === 3 ? "/OC /L1 BDC 1 0 0 rg 30 200 100 50 re f EMC" : "0 0 1 RG 4 w 30 200 100 50 re S"),
  });
  const page = (n, c, annots, extra = "") =>
    `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Contents ${c} 0 R /StructParents ${n - 1} /Annots [${annots}]` +
    ` /Resources << /Font << /F1 31 0 R >> /Properties << /L1 61 0 R >> >>${extra} >>`;
  return {
    1:
      "<< /Type /Catalog /Pages 2 0 R /AcroForm 20 0 R /PageLabels 30 0 R /Names << /EmbeddedFiles 40 0 R /Dests 50 0 R >>" +
      " /OCProperties 60 0 R /Metadata 70 0 R /ViewerPreferences << /DisplayDocTitle true >> /PageMode /UseOutlines" +
      " /PageLayout /TwoColumnLeft /Lang (de-DE) /MarkInfo << /Marked true >> /OutputIntents [80 0 R] /StructTreeRoot 90 0 R /Outlines 100 0 R >>",
    2: "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
    3: page(1, 6, "21 0 R 24 0 R"),
    4: page(2, 7, "22 0 R 41 0 R"),
    5: page(3, 8, "25 0 R"),
    6: content(1),
    7: content(2),
    8: content(3),
    20: "<< /Fields [21 0 R 22 0 R 23 0 R 29 0 R] /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv 31 0 R >> >> >>",
    21: `<< /Type /Annot /Subtype /Widget /FT /Tx /T (Name) /V (${tag}lpha) /DA (/Helv 12 Tf 0 g) /Rect [20 20 160 50] /P 3 0 R /F 4 /AP << /N 26 0 R >> >>`,
    22: "<< /Type /Annot /Subtype /Widget /FT /Btn /T (Agree) /V /Yes /AS /Yes /Rect [20 20 50 50] /P 4 0 R /F 4 /AP << /N << /Yes 27 0 R /Off 28 0 R >> >> >>",
    23: `<< /FT /Tx /T (Choice) /V (${tag}two) /Kids [24 0 R 25 0 R] >>`,
    24: "<< /Type /Annot /Subtype /Widget /Parent 23 0 R /Rect [160 60 300 90] /P 3 0 R /F 4 /AP << /N 32 0 R >> >>",
    25: "<< /Type /Annot /Subtype /Widget /Parent 23 0 R /Rect [160 60 300 90] /P 5 0 R /F 4 /AP << /N 32 0 R >> >>",
    26: ap(`${tag}lpha`),
    27: { dict: "/Type /XObject /Subtype /Form /BBox [0 0 30 30]", data: "0 g 5 5 20 20 re f" },
    28: { dict: "/Type /XObject /Subtype /Form /BBox [0 0 30 30]", data: "0 G 5 5 20 20 re S" },
    29: "<< /FT /Tx /T (Hidden) /V (kept) >>",
    31: "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    32: ap(`${tag}two`),
    30: "<< /Nums [0 << /S /r >> 1 << /S /D /P (A-) /St 5 >>] >>",
    40: "<< /Names [(note.txt) 42 0 R] >>",
    41: "<< /Type /Annot /Subtype /FileAttachment /Rect [200 20 220 40] /FS 44 0 R /Contents (attached) /P 4 0 R >>",
    42: "<< /Type /Filespec /F (note.txt) /UF (note.txt) /EF << /F 43 0 R >> >>",
    43: { dict: "/Type /EmbeddedFile", data: `note of ${tag}` },
    44: "<< /Type /Filespec /F (pinned.txt) /UF (pinned.txt) /EF << /F 45 0 R >> >>",
    45: { dict: "/Type /EmbeddedFile", data: `pinned to page 2 of ${tag}` },
    50: "<< /Names [(first) [3 0 R /Fit] (second) [4 0 R /XYZ 0 400 0] (third) [5 0 R /FitH 300]] >>",
    60: "<< /OCGs [61 0 R] /D << /Order [61 0 R] /ON [61 0 R] >> >>",
    61: "<< /Type /OCG /Name (Layer) >>",
    70: { dict: "/Type /Metadata /Subtype /XML", data: `<?xpacket begin="" id="W5M0MpCehiHzreSzNTczkc9d"?><x:xmpmeta xmlns:x="adobe:ns:meta/"/><?xpacket end="w"?>` },
    80: "<< /Type /OutputIntent /S /GTS_PDFA1 /OutputConditionIdentifier (sRGB) >>",
    90: "<< /Type /StructTreeRoot /K 91 0 R /ParentTree 92 0 R /RoleMap << /Para /P >> /ParentTreeNextKey 3 >>",
    91: "<< /Type /StructElem /S /Document /P 90 0 R /K [93 0 R 94 0 R 95 0 R] >>",
    92: "<< /Nums [0 [93 0 R] 1 [94 0 R] 2 [95 0 R]] >>",
    93: "<< /Type /StructElem /S /Para /P 91 0 R /Pg 3 0 R /K 0 >>",
    94: "<< /Type /StructElem /S /Para /P 91 0 R /Pg 4 0 R /K 0 >>",
    95: "<< /Type /StructElem /S /Para /P 91 0 R /Pg 5 0 R /K 0 >>",
    100: "<< /Type /Outlines /First 101 0 R /Last 105 0 R /Count 4 >>",
    101: "<< /Title (One) /Parent 100 0 R /Next 102 0 R /Dest [3 0 R /Fit] >>",
    102: "<< /Title (Elsewhere) /Parent 100 0 R /Prev 101 0 R /Next 103 0 R /A << /S /GoToR /F (other.pdf) /D [1 /Fit] >> >>",
    103: "<< /Title (Web) /Parent 100 0 R /Prev 102 0 R /Next 105 0 R /A << /S /URI /URI (https://example.org/) >> >>",
    105: "<< /Title (There) /Parent 100 0 R /Prev 103 0 R /A << /S /GoToR /F << /Type /Filespec /F (other.pdf) /UF (other.pdf) >> /D (first) /NewWindow true >> >>",
    104: `<< /Title (Rich ${tag}) /Author (Ada) /Subject (Parts) >>`,
  };
}
