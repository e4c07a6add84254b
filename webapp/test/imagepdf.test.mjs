// Images to pages: headers read (sizes, resolutions, colour spaces), hostile
// files refused, and the one-page PDFs made of them read by the engine and
// by qpdf.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync, writeFileSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { deflateSync } from "node:zlib";
import { imageKind, readJpeg, readPng, pageSize, jpegPdf, pixelsPdf, ImageError, DEFAULT_DPI } from "../src/js/engine/imagepdf.js";
import { makeCore, concat } from "./pdfium.mjs";

const core = await makeCore();
let qpdf = true;
try {
  execFileSync("qpdf", ["--version"], { stdio: "ignore" });
} catch {
  qpdf = false;
}

// qpdf --check on the bytes: throws with its report when it finds a fault.
function qpdfCheck(bytes) {
  if (!qpdf) return;
  const dir = mkdtempSync(path.join(tmpdir(), "imagepdf-"));
  try {
    writeFileSync(path.join(dir, "x.pdf"), bytes);
    execFileSync("qpdf", ["--check", path.join(dir, "x.pdf")], { stdio: ["ignore", "pipe", "pipe"] });
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

const be16 = (v) => [v >> 8, v & 255];
// A JPEG's markers around a frame header, enough for the header reader
// (no image data the engine could draw).
function jpegHeader({ width = 40, height = 30, components = 3, bits = 8, sof = 0xc0, jfif = null, adobe = false, exif = null, end = true } = {}) {
  const seg = (m, body) => [0xff, m, ...be16(body.length + 2), ...body];
  const out = [0xff, 0xd8];
  if (jfif) out.push(...seg(0xe0, [..."JFIF\0"].map((c) => c.charCodeAt(0)).concat([1, 1, jfif.units, ...be16(jfif.x), ...be16(jfif.y), 0, 0])));
  if (exif) out.push(...seg(0xe1, exif));
  if (adobe) out.push(...seg(0xee, [..."Adobe"].map((c) => c.charCodeAt(0)).concat([0, 100, 0, 0, 0, 0, 2])));
  const comps = [];
  for (let c = 0; c < components; c++) comps.push(c + 1, 0x11, 0);
  out.push(...seg(sof, [bits, ...be16(height), ...be16(width), components, ...comps]));
  out.push(...seg(0xda, [1, 1, 0, 0, 63, 0]), 0x12, 0x34);
  if (end) out.push(0xff, 0xd9);
  return new Uint8Array(out);
}

// An EXIF block (big-endian TIFF) with resolution, its unit and orientation.
function exifBlock({ x, y, unit, orientation }) {
  const tiff = [0x4d, 0x4d, 0, 42, 0, 0, 0, 8];
  const entries = [
    [0x0112, 3, 1, orientation << 16],
    [0x011a, 5, 1, 8 + 2 + 4 * 12 + 4],
    [0x011b, 5, 1, 8 + 2 + 4 * 12 + 4 + 8],
    [0x0128, 3, 1, unit << 16],
  ];
  const u32 = (v) => [(v >>> 24) & 255, (v >>> 16) & 255, (v >>> 8) & 255, v & 255];
  const ifd = [...be16(entries.length)];
  for (const [tag, type, count, value] of entries) ifd.push(...be16(tag), ...be16(type), ...u32(count), ...u32(value));
  ifd.push(0, 0, 0, 0);
  return [..."Exif\0\0"].map((c) => c.charCodeAt(0)).concat(tiff, ifd, u32(x), u32(1), u32(y), u32(1));
}

function chunk(type, data) {
  const b = Buffer.alloc(12 + data.length);
  b.writeUInt32BE(data.length, 0);
  b.write(type, 4, "latin1");
  Buffer.from(data).copy(b, 8);
  return b; // CRC left zero: the header reader does not check it
}
function png({ width = 4, height = 3, depth = 8, colorType = 6, phys = null, trns = false, end = true, idat = true } = {}) {
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr[8] = depth;
  ihdr[9] = colorType;
  const parts = [Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk("IHDR", ihdr)];
  if (phys) {
    const p = Buffer.alloc(9);
    p.writeUInt32BE(phys[0], 0);
    p.writeUInt32BE(phys[1], 4);
    p[8] = 1;
    parts.push(chunk("pHYs", p));
  }
  if (trns) parts.push(chunk("tRNS", [0, 0]));
  if (idat) parts.push(chunk("IDAT", deflateSync(Buffer.alloc(16))));
  if (end) parts.push(chunk("IEND", []));
  return new Uint8Array(Buffer.concat(parts));
}

const code = (fn) => {
  try {
    fn();
  } catch (e) {
    assert.ok(e instanceof ImageError, String(e));
    return e.code;
  }
  return "read";
};

test("kinds by their first bytes", () => {
  assert.equal(imageKind(jpegHeader()), "jpeg");
  assert.equal(imageKind(png()), "png");
  assert.equal(imageKind(new TextEncoder().encode("%PDF-1.7")), null);
  assert.equal(imageKind(new Uint8Array([0xff, 0xd8])), null);
});

test("JPEG headers: size, colour, resolution from JFIF or EXIF, orientation", () => {
  const cases = [
    // [options, expected fields]
    [{}, { width: 40, height: 30, components: 3, adobe: false, dpi: null, rotate: 0 }],
    [{ components: 1, jfif: { units: 1, x: 300, y: 300 } }, { components: 1, dpi: [300, 300] }],
    [{ jfif: { units: 2, x: 100, y: 100 } }, { dpi: [254, 254] }],
    // Only an aspect ratio: the default resolution across, stretched down.
    [{ jfif: { units: 0, x: 1, y: 2 } }, { dpi: [DEFAULT_DPI, 2 * DEFAULT_DPI] }],
    [{ jfif: { units: 0, x: 1, y: 1 } }, { dpi: [DEFAULT_DPI, DEFAULT_DPI] }],
    [{ components: 4, adobe: true }, { components: 4, adobe: true }],
    [{ sof: 0xc2, exif: exifBlock({ x: 200, y: 100, unit: 2, orientation: 6 }) }, { dpi: [200, 100], rotate: 90 }],
    [{ exif: exifBlock({ x: 100, y: 100, unit: 3, orientation: 3 }) }, { dpi: [254, 254], rotate: 180 }],
    // Implausible densities are not believed.
    [{ jfif: { units: 1, x: 0, y: 0 } }, { dpi: null }],
  ];
  for (const [options, want] of cases) {
    const got = readJpeg(jpegHeader(options));
    for (const [k, v] of Object.entries(want)) assert.deepEqual(got[k], v, `${JSON.stringify(options)}: ${k}`);
  }
});

test("JPEGs that cannot become a page say why", () => {
  const whole = jpegHeader();
  const cases = [
    [whole.slice(0, 10), "truncated"],
    [jpegHeader({ end: false }), "truncated"],
    [whole.slice(0, whole.length - 4), "truncated"],
    [jpegHeader({ width: 30001, height: 10 }), "tooLarge"],
    [jpegHeader({ width: 20000, height: 20000 }), "tooLarge"],
    [jpegHeader({ width: 0 }), "damaged"],
    [jpegHeader({ bits: 12 }), "unsupported"],
    [jpegHeader({ sof: 0xc3 }), "unsupported"],
    [jpegHeader({ sof: 0xc9 }), "unsupported"],
    [jpegHeader({ components: 2 }), "unsupported"],
    [new Uint8Array([0xff, 0xd8, 0xff, 0xe0, 0x00, 0x01]), "damaged"],
    [new Uint8Array([0xff, 0xd8, 0xff, 0xe0, 0x40, 0x00, 1, 2, 3]), "truncated"],
  ];
  for (const [bytes, want] of cases) assert.equal(code(() => readJpeg(bytes)), want, `${bytes.length} bytes`);
});

test("PNG headers: size, gray or colour, alpha, pHYs; bad ones refused", () => {
  assert.deepEqual(
    { ...readPng(png({ phys: [11811, 11811] })) },
    { width: 4, height: 3, depth: 8, colorType: 6, gray: false, alpha: true, dpi: [11811 * 0.0254, 11811 * 0.0254] },
  );
  const g = readPng(png({ colorType: 0, depth: 16 }));
  assert.equal(g.gray, true);
  assert.equal(g.alpha, false);
  assert.equal(g.dpi, null);
  assert.equal(readPng(png({ colorType: 2, trns: true })).alpha, true);
  assert.equal(readPng(png({ colorType: 3, depth: 4 })).alpha, false);
  const whole = png();
  const cases = [
    [whole.slice(0, 20), "truncated"],
    [whole.slice(0, whole.length - 12), "truncated"],
    [png({ end: false }), "truncated"],
    [png({ idat: false }), "damaged"],
    [png({ colorType: 2, depth: 4 }), "damaged"],
    [png({ colorType: 5 }), "damaged"],
    [png({ width: 0 }), "damaged"],
    [png({ width: 2 ** 31, height: 2 ** 31 }), "tooLarge"],
    [png({ width: 8000, height: 8000 }), "tooLarge"],
  ];
  for (const [bytes, want] of cases) assert.equal(code(() => readPng(bytes)), want);
});

test("page sizes: the image at its resolution, kept within what readers show", () => {
  const close = (got, want) => got.forEach((v, i) => assert.ok(Math.abs(v - want[i]) < 0.01, `${got} vs ${want}`));
  close(pageSize(2480, 3508, [300, 300]), [595.2, 841.92]);
  close(pageSize(96, 192, null), [72, 144]);
  close(pageSize(600, 300, [300, 150]), [144, 144]);
  // Too large at its resolution: scaled down whole.
  close(pageSize(30000, 15000, [72, 72]), [14400, 7200]);
  // Too small: scaled up.
  close(pageSize(1, 2, [72, 72]), [3, 6]);
});

test("a real JPEG becomes a page the engine draws, clean for qpdf", { skip: !core && "PDFium is not installed" }, async (t) => {
  const file = "/usr/share/doc/nodejs/full-white-stripe.jpg";
  if (!existsSync(file)) return t.skip(`${file} is not on this machine`);
  const bytes = new Uint8Array(readFileSync(file));
  const head = readJpeg(bytes);
  const pdf = jpegPdf(bytes, head);
  qpdfCheck(pdf);
  const { pages } = core.open("jpeg", pdf);
  assert.equal(pages, 1);
  const [w, h] = core.pageSize("jpeg", 0);
  const want = pageSize(head.width, head.height, head.dpi);
  assert.ok(Math.abs(w - want[0]) < 0.01 && Math.abs(h - want[1]) < 0.01, `${w} × ${h}`);
  const r = core.render("jpeg", 0, 200);
  // Not the white page the engine starts from: the picture is drawn.
  let dark = 0;
  for (let i = 0; i < r.data.length; i += 4) if (r.data[i] + r.data[i + 1] + r.data[i + 2] < 600) dark++;
  assert.ok(dark > r.width * r.height * 0.01, `${dark} dark pixels`);
  // The JPEG is in the file as it was.
  assert.ok(Buffer.from(pdf).includes(Buffer.from(bytes)));
  // And it copies as any other source does.
  const copied = concat(await core.produce([{ src: "jpeg", index: 0 }, { src: "jpeg", index: 0, rotation: 90 }]));
  assert.equal(core.lastWrite.how, "copy");
  qpdfCheck(copied);
  core.close("jpeg");
});

test("pixels become a page: RGB or gray samples, the alpha as a soft mask only when used", { skip: !core && "PDFium is not installed" }, async () => {
  // 2 × 2: red, green, blue, and white half transparent.
  const rgba = new Uint8Array([255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128]);
  const pdf = await pixelsPdf({ width: 2, height: 2, data: rgba }, { dpi: [72, 72] });
  qpdfCheck(pdf);
  const text = Buffer.from(pdf).toString("latin1");
  assert.match(text, /\/SMask 6 0 R/);
  assert.match(text, /\/ColorSpace \/DeviceRGB/);
  core.open("px", pdf);
  assert.deepEqual(core.pageSize("px", 0), [3, 3], "2 pixels at 72 dpi are 2 points: raised to the smallest page");
  const r = core.render("px", 0, 100);
  const at = (x, y) => [...r.data.subarray(4 * (y * r.width + x), 4 * (y * r.width + x) + 3)];
  const q = Math.floor(r.width / 4);
  assert.deepEqual(at(q, q), [255, 0, 0]);
  assert.deepEqual(at(3 * q, q), [0, 255, 0]);
  assert.deepEqual(at(q, 3 * q), [0, 0, 255]);
  core.close("px");

  const gray = await pixelsPdf({ width: 2, height: 1, data: new Uint8Array([10, 10, 10, 255, 200, 200, 200, 255]) }, { gray: true });
  const gt = Buffer.from(gray).toString("latin1");
  assert.match(gt, /\/ColorSpace \/DeviceGray/);
  assert.doesNotMatch(gt, /SMask/);
  qpdfCheck(gray);
  assert.equal(core.open("g", gray).pages, 1);
  core.close("g");
});

test("JPEG colour spaces: gray, RGB, and CMYK with Adobe's inverted inks", () => {
  const dict = (o) => Buffer.from(jpegPdf(jpegHeader(o))).toString("latin1");
  assert.match(dict({ components: 1 }), /\/ColorSpace \/DeviceGray /);
  assert.match(dict({ components: 3 }), /\/ColorSpace \/DeviceRGB /);
  assert.doesNotMatch(dict({ components: 4 }), /\/Decode/);
  assert.match(dict({ components: 4, adobe: true }), /\/ColorSpace \/DeviceCMYK \/BitsPerComponent 8 \/Decode \[1 0 1 0 1 0 1 0\]/);
  assert.match(dict({ exif: exifBlock({ x: 72, y: 72, unit: 2, orientation: 8 }) }), /\/Rotate 270/);
});

test("mutated headers fail only as images that cannot become pages", () => {
  // A fixed-seed generator: the same mutations each run.
  let seed = 12345;
  const rand = (n) => {
    seed = (seed * 1103515245 + 12345) & 0x7fffffff;
    return seed % n;
  };
  const seeds = [
    jpegHeader({ jfif: { units: 1, x: 300, y: 300 }, exif: exifBlock({ x: 72, y: 72, unit: 2, orientation: 6 }), adobe: true }),
    png({ phys: [3780, 3780], trns: true }),
  ];
  for (const f of ["/usr/share/doc/nodejs/full-white-stripe.jpg", "/usr/share/doc/python3-pip/html/topics/deps.png"]) {
    if (existsSync(f)) seeds.push(new Uint8Array(readFileSync(f)));
  }
  for (const base of seeds) {
    const read = imageKind(base) === "jpeg" ? readJpeg : readPng;
    for (let round = 0; round < 400; round++) {
      const b = base.slice(0, round % 5 === 0 ? rand(base.length) : base.length);
      for (let k = 1 + rand(8); k > 0 && b.length; k--) b[rand(Math.min(b.length, 600))] = rand(256);
      try {
        const head = read(b);
        assert.ok(head.width > 0 && head.height > 0 && head.width * head.height <= 64e6);
      } catch (e) {
        assert.ok(e instanceof ImageError, `round ${round}: ${e}`);
      }
    }
  }
});

// The JPEG with APP2 segments holding `profile` in `parts` chunks (of which
// `drop` ones are left out) right after its start marker.
function withIcc(jpeg, profile, parts = 2, drop = 0) {
  const size = Math.ceil(profile.length / parts);
  const segs = [];
  for (let k = 0; k < parts - drop; k++) {
    const data = profile.subarray(k * size, (k + 1) * size);
    const body = [...Buffer.from("ICC_PROFILE\0", "latin1"), k + 1, parts, ...data];
    segs.push(0xff, 0xe2, ...be16(body.length + 2), ...body);
  }
  return new Uint8Array([...jpeg.subarray(0, 2), ...segs, ...jpeg.subarray(2)]);
}

test("a JPEG's ICC profile goes with it when whole and for its colours", { skip: !core && "PDFium is not installed" }, async (t) => {
  const rgbIcc = "/usr/share/color/icc/ghostscript/a98.icc";
  const photo = "/usr/share/doc/nodejs/full-white-stripe.jpg";
  if (!existsSync(rgbIcc) || !existsSync(photo)) return t.skip("no ICC profile or JPEG on this machine");
  const profile = new Uint8Array(readFileSync(rgbIcc));
  const jpeg = new Uint8Array(readFileSync(photo));
  const cases = [
    // [bytes, profile kept]
    [withIcc(jpeg, profile, 1), true],
    [withIcc(jpeg, profile, 3), true],
    [withIcc(jpeg, profile, 3, 1), false], // a chunk missing
    [withIcc(jpeg, profile.subarray(0, profile.length - 10), 2), false], // shorter than it says
    [withIcc(jpegHeader({ components: 1 }), profile, 1), false], // an RGB profile on gray
  ];
  for (const [bytes, kept] of cases) {
    const head = readJpeg(bytes);
    assert.equal(head.icc !== null, kept);
    if (kept) assert.deepEqual(head.icc, profile);
  }
  const pdf = jpegPdf(cases[1][0]);
  assert.match(Buffer.from(pdf).toString("latin1"), /\/ColorSpace \[\/ICCBased 6 0 R\]/);
  qpdfCheck(pdf);
  core.open("icc", pdf);
  const r = core.render("icc", 0, 100);
  let dark = 0;
  for (let i = 0; i < r.data.length; i += 4) if (r.data[i] + r.data[i + 1] + r.data[i + 2] < 600) dark++;
  assert.ok(dark > r.width * r.height * 0.01, "drawn in its profile's colours");
  core.close("icc");
});
