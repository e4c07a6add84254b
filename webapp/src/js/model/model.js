// Pure helpers of the workbench: page lists, rotations, names, sizes.
// A page list is an array of {key, src, index, rotation}: `src` names the
// opened file, `index` the page in it (0-based), `rotation` the turn added
// by the user in degrees (0, 90, 180, 270).

export function normRotation(deg) {
  const quarter = Math.round(Number(deg) / 90) || 0;
  return (((quarter % 4) + 4) % 4) * 90;
}

// Moves the pages whose keys are in `keys` (a Set), keeping their order, so
// that they stand before the page that was at `before` (0..length; length
// means at the end). Returns a new array.
export function moveKeys(pages, keys, before) {
  const moving = [];
  const staying = [];
  let target = 0;
  pages.forEach((p, i) => {
    if (keys.has(p.key)) moving.push(p);
    else {
      if (i < before) target++;
      staying.push(p);
    }
  });
  if (moving.length === 0) return pages.slice();
  return [...staying.slice(0, target), ...moving, ...staying.slice(target)];
}

// Moves the page at `from` by `step` places (clamped to the list).
export function moveBy(pages, from, step) {
  if (from < 0 || from >= pages.length) return pages.slice();
  const to = Math.max(0, Math.min(pages.length - 1, from + step));
  const out = pages.slice();
  const [p] = out.splice(from, 1);
  out.splice(to, 0, p);
  return out;
}

// "1-3,5,7-8" for the sorted 1-based numbers given.
export function rangeText(numbers) {
  const sorted = [...new Set(numbers)].sort((a, b) => a - b);
  const parts = [];
  for (let i = 0; i < sorted.length; ) {
    let j = i;
    while (j + 1 < sorted.length && sorted[j + 1] === sorted[j] + 1) j++;
    parts.push(i === j ? `${sorted[i]}` : `${sorted[i]}-${sorted[j]}`);
    i = j + 1;
  }
  return parts.join(",");
}

export function baseName(name) {
  const s = String(name ?? "").trim();
  return s.replace(/\.pdf$/i, "") || "documento";
}

export function pdfName(name) {
  return `${baseName(name)}.pdf`;
}

// Name of a document made from some pages (1-based positions) of another.
export function extractName(name, positions) {
  return `${baseName(name)}-p${rangeText(positions)}.pdf`;
}

// True when the bytes look like a PDF: "%PDF-" within the first KiB, where
// readers look for it.
export function isPdfBytes(bytes) {
  const limit = Math.min(bytes.length - 5, 1024);
  for (let i = 0; i <= limit; i++) {
    if (
      bytes[i] === 0x25 &&
      bytes[i + 1] === 0x50 &&
      bytes[i + 2] === 0x44 &&
      bytes[i + 3] === 0x46 &&
      bytes[i + 4] === 0x2d
    )
      return true;
  }
  return false;
}

// Selection after a click: plain click selects one page, toggle adds or
// removes it, range selects from the anchor to it. Returns a new Set.
export function clickSelection(pages, selected, anchorKey, key, mode) {
  if (mode === "toggle") {
    const next = new Set(selected);
    if (next.has(key)) next.delete(key);
    else next.add(key);
    return next;
  }
  if (mode === "range") {
    const a = pages.findIndex((p) => p.key === anchorKey);
    const b = pages.findIndex((p) => p.key === key);
    if (a < 0 || b < 0) return new Set([key]);
    const [lo, hi] = a < b ? [a, b] : [b, a];
    return new Set(pages.slice(lo, hi + 1).map((p) => p.key));
  }
  return new Set([key]);
}

export function formatSize(bytes, lang) {
  const units = ["byte", "kilobyte", "megabyte", "gigabyte"];
  let v = Math.max(0, Number(bytes) || 0);
  let u = 0;
  while (v >= 1024 && u < units.length - 1) {
    v /= 1024;
    u++;
  }
  try {
    return new Intl.NumberFormat(lang, {
      style: "unit",
      unit: units[u],
      unitDisplay: "short",
      maximumFractionDigits: u === 0 ? 0 : 1,
    }).format(v);
  } catch {
    return `${Math.round(v * 10) / 10} ${["B", "KB", "MB", "GB"][u]}`;
  }
}

export function formatDate(seconds, lang) {
  const d = new Date(Number(seconds) * 1000);
  if (Number.isNaN(d.getTime())) return "";
  return new Intl.DateTimeFormat(lang, { dateStyle: "medium", timeStyle: "short" }).format(d);
}

// A page list as typed arrays, for the engine's worker: copying 100,000 page
// objects to it held the page's thread for half a second, while typed arrays
// are handed over whole. `src` numbers the sources in `srcs`, -1 for a blank
// page, whose size is in `blank` ([w, h] at 2·i). A cropped page's margins
// are in `crop` (4·i), which is empty when no page is cropped.
export function packPages(pages) {
  const n = pages.length;
  const srcs = [];
  const numbers = new Map();
  const src = new Int32Array(n);
  const index = new Int32Array(n);
  const rotation = new Int16Array(n);
  const blank = new Float64Array(2 * n);
  let crop = null;
  for (let i = 0; i < n; i++) {
    const p = pages[i];
    if (p.blank) {
      src[i] = -1;
      blank[2 * i] = p.blank[0];
      blank[2 * i + 1] = p.blank[1];
    } else {
      let k = numbers.get(p.src);
      if (k === undefined) {
        k = srcs.length;
        numbers.set(p.src, k);
        srcs.push(p.src);
      }
      src[i] = k;
    }
    index[i] = p.index;
    rotation[i] = p.rotation || 0;
    if (p.crop) {
      crop ??= new Float64Array(4 * n);
      crop.set(p.crop, 4 * i);
    }
  }
  return { srcs, src, index, rotation, blank, crop: crop ?? new Float64Array(0) };
}

// The buffers packPages() fills, to hand over rather than copy.
export const packedBuffers = (packed) => [packed.src.buffer, packed.index.buffer, packed.rotation.buffer, packed.blank.buffer, packed.crop.buffer];

// The page list packPages() packed: [{src, index, rotation, blank, crop}].
export function unpackPages({ srcs, src, index, rotation, blank, crop }) {
  const pages = new Array(src.length);
  for (let i = 0; i < src.length; i++) {
    pages[i] =
      src[i] < 0
        ? { src: null, index: index[i], rotation: rotation[i], blank: [blank[2 * i], blank[2 * i + 1]] }
        : { src: srcs[src[i]], index: index[i], rotation: rotation[i], blank: undefined };
    if (crop?.length) {
      const m = crop.subarray(4 * i, 4 * i + 4);
      if (m.some((v) => v > 0)) pages[i].crop = [...m];
    }
  }
  return pages;
}
