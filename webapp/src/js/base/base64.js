// Base64 and chunking helpers for the host bridge. Pure: the tests run it in Node.

// Bytes per btoa call; a multiple of 3 so that the pieces join into one valid text.
const PIECE = 3 * 8192;

export function bytesToBase64(bytes) {
  if (typeof bytes.toBase64 === "function") return bytes.toBase64();
  const parts = [];
  for (let at = 0; at < bytes.length; at += PIECE) {
    const piece = bytes.subarray(at, Math.min(at + PIECE, bytes.length));
    parts.push(btoa(String.fromCharCode.apply(null, piece)));
  }
  return parts.join("");
}

// Throws on text that is not standard Base64.
export function base64ToBytes(text) {
  if (typeof text !== "string") throw new TypeError("Base64 text expected");
  if (typeof Uint8Array.fromBase64 === "function") return Uint8Array.fromBase64(text);
  const binary = atob(text);
  const out = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) out[i] = binary.charCodeAt(i);
  return out;
}

// [start, end) byte ranges of at most `size` bytes covering `total` bytes.
export function chunkRanges(total, size) {
  if (!(size > 0)) throw new RangeError("chunk size must be positive");
  const ranges = [];
  for (let at = 0; at < total; at += size) ranges.push([at, Math.min(at + size, total)]);
  return ranges;
}

// Joins byte arrays into one.
export function concatBytes(parts) {
  let total = 0;
  for (const p of parts) total += p.length;
  const out = new Uint8Array(total);
  let at = 0;
  for (const p of parts) {
    out.set(p, at);
    at += p.length;
  }
  return out;
}
