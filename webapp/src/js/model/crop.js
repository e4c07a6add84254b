// Cropping a page: margins cut off its sides, in points, listed clockwise
// from the top: [top, right, bottom, left]. No DOM, no engine.
//
// A page's crop is kept as the margins of the page as the engine draws it
// (its own /Rotate applied, the user's turn not), so that turning a cropped
// page keeps the same part of it; the crop dialog and the large view show
// margins of the page as it is shown (the user's turn applied too).

// The least a cropped page keeps each way, in points (about 3.5 mm).
export const MIN_SIDE = 10;
export const MM_PER_POINT = 25.4 / 72;

const quarters = (deg) => ((Math.round((Number(deg) || 0) / 90) % 4) + 4) % 4;

// Margins of a page turned `deg` clockwise, from those of the page unturned:
// turned a quarter, what was its top is now its right side.
export function turnMargins(m, deg) {
  const q = quarters(deg);
  return [0, 1, 2, 3].map((i) => m[(i - q + 4) % 4]);
}

// The inverse: the margins of the page unturned, from those it shows turned.
export function unturnMargins(m, deg) {
  const q = quarters(deg);
  return [0, 1, 2, 3].map((i) => m[(i + q) % 4]);
}

// A page of `size` [w, h] points once these margins are cut.
export function croppedSize([w, h], m) {
  if (!m) return [w, h];
  return [w - m[1] - m[3], h - m[0] - m[2]];
}

// The crop to keep for these margins: null for none (every margin 0), else
// the margins rounded to a hundredth of a point.
export function normCrop(m) {
  if (!m) return null;
  const r = m.map((v) => Math.round(Math.max(0, Number(v) || 0) * 100) / 100);
  return r.some((v) => v > 0) ? r : null;
}

// Why these margins cannot crop a page of `size` [w, h] points: "invalid"
// (not a number, or negative), "tooLarge" (less than MIN_SIDE would be
// left either way); null when they can. An unknown size (0) is not checked.
export function checkMargins(m, [w, h]) {
  if (!Array.isArray(m) || m.length !== 4 || m.some((v) => typeof v !== "number" || !Number.isFinite(v) || v < 0)) return "invalid";
  if (w > 0 && w - m[1] - m[3] < MIN_SIDE) return "tooLarge";
  if (h > 0 && h - m[0] - m[2] < MIN_SIDE) return "tooLarge";
  return null;
}

// The /CropBox [x0 y0 x1 y1] to write for margins `m` of the page as the
// engine draws it, given the box it draws ([x0, y0, x1, y1] in the page's
// own space: its crop box within its media box) and its own /Rotate in
// degrees. Drawn turned, the page's top side is where its /Rotate put it.
export function cropBoxFor(box, ownRotation, m) {
  const [top, right, bottom, left] = unturnMargins(m, ownRotation);
  const x0 = Math.min(box[0], box[2]);
  const x1 = Math.max(box[0], box[2]);
  const y0 = Math.min(box[1], box[3]);
  const y1 = Math.max(box[1], box[3]);
  return [x0 + left, y0 + bottom, x1 - right, y1 - top];
}

// The rectangle a drawing of the whole page keeps once cropped: pixel
// offsets and size, for a drawing `scale` pixels a point of a page of
// `size` points with margins `m` (all as drawn).
export function cropRect([w, h], m, scale) {
  const [top, right, bottom, left] = m ?? [0, 0, 0, 0];
  const x = Math.round(left * scale);
  const y = Math.round(top * scale);
  const width = Math.max(1, Math.round((w - right) * scale) - x);
  const height = Math.max(1, Math.round((h - bottom) * scale) - y);
  return { x, y, width, height };
}

// The margins of white around what is drawn on a page: `data` RGBA pixels
// of a drawing `width` × `height` of the whole page, whose size is `size`
// [w, h] points. A pixel is white when each of its colours is within
// `tolerance` of 255. Returns [top, right, bottom, left] in points, each
// rounded down to keep a pixel's worth of what is drawn, or null when the
// page is white all over.
export function inkMargins(data, width, height, [w, h], tolerance = 16) {
  const floor = 255 - tolerance;
  const inked = (i) => data[i] < floor || data[i + 1] < floor || data[i + 2] < floor;
  const rowInked = (y) => {
    for (let i = y * width * 4, end = i + width * 4; i < end; i += 4) if (inked(i)) return true;
    return false;
  };
  let top = 0;
  while (top < height && !rowInked(top)) top++;
  if (top === height) return null;
  let bottom = height - 1;
  while (bottom > top && !rowInked(bottom)) bottom--;
  const colInked = (x) => {
    for (let y = top; y <= bottom; y++) if (inked((y * width + x) * 4)) return true;
    return false;
  };
  let left = 0;
  while (!colInked(left)) left++;
  let right = width - 1;
  while (right > left && !colInked(right)) right--;
  // A pixel's worth kept round what is drawn: a stroke's edge softened by
  // anti-aliasing stays whole.
  const px = [top - 1, width - 2 - right, height - 2 - bottom, left - 1].map((v) => Math.max(0, v));
  const sx = w / width;
  const sy = h / height;
  return [px[0] * sy, px[1] * sx, px[2] * sy, px[3] * sx].map((v) => Math.floor(v * 100) / 100);
}

// Points to millimetres and back, as the crop dialog shows them (a tenth).
export const toMm = (pt) => Math.round(pt * MM_PER_POINT * 10) / 10;
export const fromMm = (mm) => mm / MM_PER_POINT;

// The margins a box dragged on the page's picture cuts, in points of the
// page as shown: `rect` and `drawn` are {left, top, right, bottom} of the
// drag and of the page's picture on the screen, `size` the page's [w, h]
// in points as shown. The drag is kept within the picture.
export function marginsFromDrag(rect, drawn, [w, h]) {
  const dw = drawn.right - drawn.left;
  const dh = drawn.bottom - drawn.top;
  if (!(dw > 0 && dh > 0)) return null;
  const clampX = (x) => Math.max(drawn.left, Math.min(drawn.right, x));
  const clampY = (y) => Math.max(drawn.top, Math.min(drawn.bottom, y));
  const l = clampX(Math.min(rect.left, rect.right));
  const r = clampX(Math.max(rect.left, rect.right));
  const t = clampY(Math.min(rect.top, rect.bottom));
  const b = clampY(Math.max(rect.top, rect.bottom));
  const sx = w / dw;
  const sy = h / dh;
  return [(t - drawn.top) * sy, (drawn.right - r) * sx, (drawn.bottom - b) * sy, (l - drawn.left) * sx];
}
