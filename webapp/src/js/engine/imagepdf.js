// Images as one-page PDFs: a JPEG goes in as its own bytes (DCTDecode); a
// PNG's pixels, decoded by the browser, as compressed samples with their
// alpha as a soft mask. The page is as large as the image at its
// resolution (JFIF or EXIF density, PNG pHYs), 96 dpi when it states none.
// Pure module: no DOM, no engine; the headers are read here, bounded by the
// bytes there are.

import { latin1Bytes, deflate } from "./pdfbytes.js";

// What the page takes in: a file's size, and its pixels (a JPEG is decoded
// by the engine at each drawing, a PNG in the page, four bytes a pixel).
export const IMAGE_LIMITS = {
  bytes: 256 * 1024 * 1024,
  jpegPixels: 64e6,
  pngPixels: 40e6,
  side: 30000,
};
// The resolution taken when the image gives none, as browsers and most
// converters take it.
export const DEFAULT_DPI = 96;
// A page's sides in points: what readers are asked to show (PDF's own
// limits without a user unit).
const MAX_SIDE_PT = 14400;
const MIN_SIDE_PT = 3;

// A file that cannot become a page: `code` is "truncated", "tooLarge",
// "unsupported" or "damaged".
export class ImageError extends Error {
  constructor(code, detail = "") {
    super(detail || code);
    this.code = code;
  }
}
const fail = (code, detail) => {
  throw new ImageError(code, detail);
};

// "jpeg", "png" or null, from the first bytes.
export function imageKind(head) {
  if (head.length >= 3 && head[0] === 0xff && head[1] === 0xd8 && head[2] === 0xff) return "jpeg";
  const sig = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
  if (head.length >= 8 && sig.every((v, i) => head[i] === v)) return "png";
  return null;
}

const u16 = (b, i) => (b[i] << 8) | b[i + 1];
const u32 = (b, i) => ((b[i] << 24) >>> 0) + (b[i + 1] << 16) + (b[i + 2] << 8) + b[i + 3];
const ascii = (b, i, n) => String.fromCharCode(...b.subarray(i, i + n));
const plausibleDpi = (v) => Number.isFinite(v) && v >= 1 && v <= 100000;

function checkSize(width, height, maxPixels) {
  if (!(width > 0 && height > 0)) fail("damaged", "no size");
  if (width > IMAGE_LIMITS.side || height > IMAGE_LIMITS.side || width * height > maxPixels) {
    fail("tooLarge", `${width} × ${height} pixels`);
  }
}

// The resolution and orientation of an EXIF block (a TIFF structure at
// b[s, e)): {dpi: [x, y] or null, rotate: 0, 90, 180 or 270}.
function readExif(b, s, e) {
  const out = { dpi: null, rotate: 0 };
  if (e - s < 8) return out;
  const le = b[s] === 0x49 && b[s + 1] === 0x49;
  if (!le && !(b[s] === 0x4d && b[s + 1] === 0x4d)) return out;
  const r16 = (i) => (le ? b[i] | (b[i + 1] << 8) : u16(b, i));
  const r32 = (i) => (le ? (b[i] | (b[i + 1] << 8) | (b[i + 2] << 16)) + b[i + 3] * 2 ** 24 : u32(b, i));
  const ifd = s + r32(s + 4);
  if (ifd + 2 > e) return out;
  const n = Math.min(r16(ifd), 512);
  let unit = 2;
  let x = 0;
  let y = 0;
  const rational = (off) => {
    const at = s + off;
    if (at < s || at + 8 > e) return 0;
    const den = r32(at + 4);
    return den ? r32(at) / den : 0;
  };
  for (let k = 0; k < n; k++) {
    const at = ifd + 2 + 12 * k;
    if (at + 12 > e) break;
    const tag = r16(at);
    if (tag === 0x011a) x = rational(r32(at + 8));
    else if (tag === 0x011b) y = rational(r32(at + 8));
    else if (tag === 0x0128) unit = r16(at + 8);
    else if (tag === 0x0112) out.rotate = { 3: 180, 6: 90, 8: 270 }[r16(at + 8)] ?? 0;
  }
  const f = unit === 3 ? 2.54 : unit === 2 ? 1 : 0;
  if (f && plausibleDpi(x * f) && plausibleDpi(y * f)) out.dpi = [x * f, y * f];
  return out;
}

// A JPEG's header: {width, height, components, adobe (the APP14 marker is
// there), dpi ([x, y] or null), rotate}. Throws ImageError for a file cut
// short, a kind of JPEG that PDF readers do not take (12 bits, lossless,
// arithmetic coding), or one past the bounds.
export function readJpeg(b) {
  if (imageKind(b) !== "jpeg") fail("damaged", "not a JPEG");
  let i = 2;
  let frame = null;
  let jfif = null;
  let exif = null;
  let adobe = false;
  let scan = -1;
  const icc = []; // ICC profile chunks: [sequence number, count, s, e]
  while (i < b.length) {
    if (b[i] !== 0xff) fail("damaged", "bad marker");
    while (b[i] === 0xff) i++;
    if (i >= b.length) break;
    const m = b[i++];
    if (m === 0xd8 || m === 0x01 || (m >= 0xd0 && m <= 0xd7)) continue;
    if (m === 0xd9) break;
    if (i + 2 > b.length) fail("truncated");
    const len = u16(b, i);
    if (len < 2) fail("damaged", "bad segment");
    if (i + len > b.length) fail("truncated");
    const s = i + 2;
    const e = i + len;
    if (m === 0xe0 && len >= 14 && ascii(b, s, 5) === "JFIF\0") {
      const units = b[s + 7];
      const f = units === 1 ? 1 : units === 2 ? 2.54 : 0;
      const x = u16(b, s + 8);
      const y = u16(b, s + 10);
      if (f && plausibleDpi(x * f) && plausibleDpi(y * f)) jfif = [x * f, y * f];
      else if (!f && x > 0 && y > 0) jfif = { aspect: y / x };
    } else if (m === 0xe1 && len >= 16 && ascii(b, s, 6) === "Exif\0\0") exif = readExif(b, s + 6, e);
    else if (m === 0xee && len >= 14 && ascii(b, s, 5) === "Adobe") adobe = true;
    else if (m === 0xe2 && len >= 16 && ascii(b, s, 12) === "ICC_PROFILE\0") icc.push([b[s + 12], b[s + 13], s + 14, e]);
    else if (m >= 0xc0 && m <= 0xcf && m !== 0xc4 && m !== 0xc8 && m !== 0xcc) {
      if (m > 0xc2) fail("unsupported", `JPEG process ${m.toString(16)}`);
      if (len < 8) fail("damaged", "bad frame header");
      frame = { bits: b[s], height: u16(b, s + 1), width: u16(b, s + 3), components: b[s + 5] };
    } else if (m === 0xda) {
      scan = e;
      break;
    }
    i = e;
  }
  if (!frame) fail(scan < 0 && i >= b.length ? "truncated" : "damaged", "no frame header");
  if (scan < 0) fail("truncated", "no image data");
  if (frame.bits !== 8) fail("unsupported", `${frame.bits}-bit JPEG`);
  if (![1, 3, 4].includes(frame.components)) fail("unsupported", `${frame.components} components`);
  checkSize(frame.width, frame.height, IMAGE_LIMITS.jpegPixels);
  // The image data must end: a file cut short has no end marker after it.
  let end = -1;
  for (let k = b.length - 2; k >= scan; k--) {
    if (b[k] === 0xff && b[k + 1] === 0xd9) {
      end = k;
      break;
    }
  }
  if (end < 0) fail("truncated", "no end of image");
  let dpi = Array.isArray(jfif) ? jfif : (exif?.dpi ?? null);
  if (!dpi && jfif?.aspect) dpi = [DEFAULT_DPI, DEFAULT_DPI * jfif.aspect];
  return { ...frame, adobe, dpi, rotate: exif?.rotate ?? 0, icc: iccProfile(b, icc, frame.components) };
}

const ICC_SPACES = { 1: "GRAY", 3: "RGB ", 4: "CMYK" };
const MAX_ICC = 4 * 1024 * 1024;

// The ICC profile a JPEG carries in its APP2 chunks (a photo's Display P3 or
// Adobe RGB, say), when it is whole and for the image's colour components:
// every chunk once, in a count that agrees, a profile header whose size is
// the chunks' and whose colour space is the image's. Else null: the image
// is then taken as plain gray, RGB or CMYK.
function iccProfile(b, chunks, components) {
  if (!chunks.length) return null;
  const count = chunks[0][1];
  if (count === 0 || chunks.length !== count || chunks.some((c) => c[1] !== count)) return null;
  const sorted = chunks.slice().sort((x, y) => x[0] - y[0]);
  if (sorted.some((c, i) => c[0] !== i + 1)) return null;
  const size = sorted.reduce((n, c) => n + c[3] - c[2], 0);
  if (size < 132 || size > MAX_ICC) return null;
  const out = new Uint8Array(size);
  let at = 0;
  for (const [, , s, e] of sorted) {
    out.set(b.subarray(s, e), at);
    at += e - s;
  }
  if (u32(out, 0) !== size || ascii(out, 36, 4) !== "acsp" || ascii(out, 16, 4) !== ICC_SPACES[components]) return null;
  return out;
}

const PNG_DEPTHS = { 0: [1, 2, 4, 8, 16], 2: [8, 16], 3: [1, 2, 4, 8], 4: [8, 16], 6: [8, 16] };

// A PNG's header: {width, height, depth, colorType, gray, alpha (it may
// have transparency), dpi}. Throws ImageError for a file cut short (its
// chunks run past its end, or it has no end chunk), a bad header, or one
// past the bounds; its pixels are checked when decoded.
export function readPng(b) {
  if (imageKind(b) !== "png") fail("damaged", "not a PNG");
  let i = 8;
  let head = null;
  let dpi = null;
  let trns = false;
  let data = false;
  let ended = false;
  while (i < b.length) {
    if (i + 8 > b.length) fail("truncated");
    const len = u32(b, i);
    const type = ascii(b, i + 4, 4);
    const s = i + 8;
    if (len > b.length - s - 4) fail("truncated");
    if (!head && type !== "IHDR") fail("damaged", "no header");
    if (type === "IHDR") {
      if (head || len !== 13) fail("damaged", "bad header");
      head = { width: u32(b, s), height: u32(b, s + 4), depth: b[s + 8], colorType: b[s + 9] };
      if (!PNG_DEPTHS[head.colorType]?.includes(head.depth) || b[s + 10] || b[s + 11] || b[s + 12] > 1) fail("damaged", "bad header");
      checkSize(head.width, head.height, IMAGE_LIMITS.pngPixels);
    } else if (type === "pHYs" && len === 9 && b[s + 8] === 1) {
      const x = u32(b, s) * 0.0254;
      const y = u32(b, s + 4) * 0.0254;
      if (plausibleDpi(x) && plausibleDpi(y)) dpi = [x, y];
    } else if (type === "tRNS") trns = true;
    else if (type === "IDAT") data = true;
    else if (type === "IEND") {
      ended = true;
      break;
    }
    i = s + len + 4;
  }
  if (!head) fail("truncated");
  if (!data) fail(ended ? "damaged" : "truncated", "no image data");
  if (!ended) fail("truncated", "no end chunk");
  return { ...head, gray: head.colorType === 0 || head.colorType === 4, alpha: head.colorType >= 4 || trns, dpi };
}

// The page's size in points for an image of width × height pixels at `dpi`
// ([x, y], or null for the default), kept within what readers show.
export function pageSize(width, height, dpi) {
  const [dx, dy] = dpi ?? [DEFAULT_DPI, DEFAULT_DPI];
  let w = (width * 72) / dx;
  let h = (height * 72) / dy;
  const big = Math.max(w, h);
  if (big > MAX_SIDE_PT) {
    w *= MAX_SIDE_PT / big;
    h *= MAX_SIDE_PT / big;
  }
  const small = Math.min(w, h);
  if (small < MIN_SIDE_PT) {
    const f = Math.min(MIN_SIDE_PT / small, MAX_SIDE_PT / Math.max(w, h));
    w = Math.max(MIN_SIDE_PT, w * f);
    h = Math.max(MIN_SIDE_PT, h * f);
  }
  return [w, h];
}

const num = (v) => String(Math.round(v * 1000) / 1000);

// A one-page PDF showing the image XObject (its dictionary `dict` and data)
// over the whole page, with a soft mask when `mask` ({dict, data}) is given,
// and an ICC profile stream (`icc`: {dict, data}) for the image's colour
// space, which names it "@icc" (given its number here).
function onePage([w, h], rotate, image, mask = null, icc = null) {
  const parts = [];
  const offsets = [];
  let pos = 0;
  const put = (x) => {
    const bytes = typeof x === "string" ? latin1Bytes(x) : x;
    parts.push(bytes);
    pos += bytes.length;
  };
  const obj = (n, body, data = null) => {
    offsets[n] = pos;
    if (data) {
      put(`${n} 0 obj\n${body.replace(/ >>$/, ` /Length ${data.length} >>`)}\nstream\n`);
      put(data);
      put("\nendstream\nendobj\n");
    } else put(`${n} 0 obj\n${body}\nendobj\n`);
  };
  const content = latin1Bytes(`q ${num(w)} 0 0 ${num(h)} 0 0 cm /Im0 Do Q\n`);
  put("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");
  obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
  obj(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  obj(
    3,
    `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ${num(w)} ${num(h)}]${rotate ? ` /Rotate ${rotate}` : ""} /Resources << /XObject << /Im0 5 0 R >> >> /Contents 4 0 R >>`,
  );
  obj(4, "<< >>", content);
  let count = 6;
  const maskNum = mask ? count++ : 0;
  const iccNum = icc ? count++ : 0;
  const dict = image.dict.replace("@icc", `${iccNum} 0 R`);
  obj(5, mask ? dict.replace(/ >>$/, ` /SMask ${maskNum} 0 R >>`) : dict, image.data);
  if (mask) obj(maskNum, mask.dict, mask.data);
  if (icc) obj(iccNum, icc.dict, icc.data);
  const xref = pos;
  let table = `xref\n0 ${count}\n0000000000 65535 f\r\n`;
  for (let n = 1; n < count; n++) table += `${String(offsets[n]).padStart(10, "0")} 00000 n\r\n`;
  put(`${table}trailer\n<< /Size ${count} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`);
  const out = new Uint8Array(pos);
  let at = 0;
  for (const p of parts) {
    out.set(p, at);
    at += p.length;
  }
  return out;
}

// A JPEG (its bytes, and readJpeg()'s header) as a one-page PDF: its own
// bytes as the image's data, in the colours of its ICC profile when it
// carries one. A CMYK JPEG with Adobe's marker stores its inks inverted (as
// Photoshop writes them), which /Decode turns back.
export function jpegPdf(bytes, head = readJpeg(bytes)) {
  const device = { 1: "/DeviceGray", 3: "/DeviceRGB", 4: "/DeviceCMYK" }[head.components];
  const icc = head.icc ? { dict: `<< /N ${head.components} /Alternate ${device} >>`, data: head.icc } : null;
  const space = icc ? "[/ICCBased @icc]" : device;
  const decode = head.components === 4 && head.adobe ? " /Decode [1 0 1 0 1 0 1 0]" : "";
  const dict = `<< /Type /XObject /Subtype /Image /Width ${head.width} /Height ${head.height} /ColorSpace ${space} /BitsPerComponent 8${decode} /Filter /DCTDecode >>`;
  return onePage(pageSize(head.width, head.height, head.dpi), head.rotate, { dict, data: bytes }, null, icc);
}

// Decoded pixels ({width, height, data: RGBA, 4 bytes a pixel}) as a
// one-page PDF at `dpi`: gray samples when `gray` (a gray PNG), else RGB,
// and an alpha soft mask only where some pixel is not opaque.
export async function pixelsPdf({ width, height, data }, { dpi = null, gray = false } = {}) {
  const n = width * height;
  if (!(n > 0) || data.length < 4 * n) fail("damaged", "pixels missing");
  const comps = gray ? 1 : 3;
  const samples = new Uint8Array(n * comps);
  const alpha = new Uint8Array(n);
  let opaque = true;
  for (let p = 0, q = 0; p < n; p++) {
    const a = data[4 * p + 3];
    alpha[p] = a;
    if (a !== 255) opaque = false;
    if (gray) samples[p] = data[4 * p];
    else {
      samples[q++] = data[4 * p];
      samples[q++] = data[4 * p + 1];
      samples[q++] = data[4 * p + 2];
    }
  }
  const packed = async (raw, space) => {
    const z = await deflate(raw);
    const filter = z ? " /Filter /FlateDecode" : "";
    return {
      dict: `<< /Type /XObject /Subtype /Image /Width ${width} /Height ${height} /ColorSpace ${space} /BitsPerComponent 8${filter} >>`,
      data: z ?? raw,
    };
  };
  const image = await packed(samples, gray ? "/DeviceGray" : "/DeviceRGB");
  const mask = opaque ? null : await packed(alpha, "/DeviceGray");
  return onePage(pageSize(width, height, dpi), 0, image, mask);
}

// The name of the document an image becomes: its own, without the
// extension.
export function imageDocName(name) {
  return String(name ?? "").replace(/\.(jpe?g|jfif|png)$/i, "");
}
