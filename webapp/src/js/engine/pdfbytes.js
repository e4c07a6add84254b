// The bytes of PDF syntax (pdfsyntax.js reads it): character classes, the
// bytes tested for, names and text read from bytes, text written as bytes;
// and the compression both writers use. Pure module.

// Character classes by code: 1 white space, 2 delimiter, 0 regular.
export const CLASS = new Uint8Array(256);
for (const c of "\0\t\n\f\r ") CLASS[c.charCodeAt(0)] = 1;
for (const c of "()<>[]{}/%") CLASS[c.charCodeAt(0)] = 2;
export const LF = 0x0a;
export const CR = 0x0d;
export const PERCENT = 0x25;
export const LP = 0x28;
export const RP = 0x29;
export const SLASH = 0x2f;
export const LT = 0x3c;
export const GT = 0x3e;
export const LB = 0x5b;
export const RB = 0x5d;
export const BACKSLASH = 0x5c;

export const isDigit = (c) => c >= 48 && c <= 57;

const CODES = [];

// Bytes [from, to) as a Latin-1 string.
export function latin1(b, from, to) {
  // Short texts through a reused list of codes: a view per name or string,
  // or a string per character added, would be garbage.
  const n = to - from;
  if (n <= 0) return "";
  if (n <= 64) {
    const codes = (CODES[n] ??= new Array(n));
    for (let k = 0; k < n; k++) codes[k] = b[from + k];
    return String.fromCharCode.apply(null, codes);
  }
  let out = "";
  for (let k = from; k < to; k += 8192) out += String.fromCharCode.apply(null, b.subarray(k, Math.min(to, k + 8192)));
  return out;
}

// Text whose every code is a byte (Latin-1, or ASCII and escapes) as bytes;
// a code past 255 keeps its low byte.
export function latin1Bytes(text) {
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
  return bytes;
}

// Whether b[s, e) is the name /`name`, compared without making its text.
export function isName(b, s, e, name) {
  if (e - s - 1 !== name.length || b[s] !== SLASH) return false;
  for (let k = 0; k < name.length; k++) if (b[s + 1 + k] !== name.charCodeAt(k)) return false;
  return true;
}

// Compresses with zlib's deflate (/FlateDecode); null where the platform
// cannot.
export async function deflate(bytes) {
  if (typeof CompressionStream === "undefined") return null;
  const cs = new CompressionStream("deflate");
  const w = cs.writable.getWriter();
  w.write(bytes).catch(() => {});
  w.close().catch(() => {});
  return new Uint8Array(await new Response(cs.readable).arrayBuffer());
}
