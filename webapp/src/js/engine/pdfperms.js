// Mends the permissions check of an AES-256 encrypted document (/Perms, the
// permissions encrypted with the file's key) when it does not match its
// /P: other readers pass over that, the engine takes it for a wrong
// password, so a file whose user password is empty would ask for one that
// no answer satisfies. Given the password the file was opened with, this
// finds the file's key, and when the password is right and only the check
// is wrong, returns the document with a check that matches. Pure module
// (Web Crypto, no DOM, no engine).

import { encryptionOf, dictionaryAt } from "./pdfcopy.js";
import { numberAt, stringBytes } from "./pdfsyntax.js";
import { latin1, latin1Bytes } from "./pdfbytes.js";
import { concatBytes } from "../base/base64.js";

const subtle = () => globalThis.crypto.subtle;
const join = (...parts) => concatBytes(parts);

async function sha(bits, data) {
  return new Uint8Array(await subtle().digest(`SHA-${bits}`, data));
}

async function aesKey(raw) {
  return subtle().importKey("raw", raw, "AES-CBC", false, ["encrypt", "decrypt"]);
}

// AES-CBC over whole blocks, without padding.
async function encryptBlocks(key, iv, data) {
  const out = new Uint8Array(await subtle().encrypt({ name: "AES-CBC", iv }, key, data));
  return out.subarray(0, data.length);
}

async function decryptBlocks(key, iv, data) {
  // Web Crypto wants padding: the block a padded message would end with is
  // made and added, then taken off with the padding.
  const pad = await encryptBlocks(key, data.subarray(data.length - 16), new Uint8Array(16).fill(16));
  return new Uint8Array(await subtle().decrypt({ name: "AES-CBC", iv }, key, join(data, pad)));
}

// The password hash of revisions 5 and 6.
async function hash(revision, password, salt, udata) {
  let k = await sha(256, join(password, salt, udata));
  if (revision === 5) return k;
  let e = null;
  for (let i = 0; i < 64 || e[e.length - 1] > i - 32; i++) {
    const one = join(password, k, udata);
    const k1 = new Uint8Array(one.length * 64);
    for (let r = 0; r < 64; r++) k1.set(one, r * one.length);
    e = await encryptBlocks(await aesKey(k.subarray(0, 16)), k.subarray(16, 32), k1);
    let sum = 0;
    for (let j = 0; j < 16; j++) sum += e[j];
    k = await sha([256, 384, 512][sum % 3], e);
  }
  return k.subarray(0, 32);
}

const same = (a, b) => a.length === b.length && a.every((x, i) => x === b[i]);

// The file's key for `password` (as user, else as owner), or null.
async function fileKey(revision, password, { O, U, OE, UE }) {
  const zero = new Uint8Array(16);
  if (same(await hash(revision, password, U.subarray(32, 40), new Uint8Array(0)), U.subarray(0, 32))) {
    const k = await hash(revision, password, U.subarray(40, 48), new Uint8Array(0));
    return decryptBlocks(await aesKey(k), zero, UE);
  }
  const u48 = U.subarray(0, 48);
  if (same(await hash(revision, password, O.subarray(32, 40), u48), O.subarray(0, 32))) {
    const k = await hash(revision, password, O.subarray(40, 48), u48);
    return decryptBlocks(await aesKey(k), zero, OE);
  }
  return null;
}

const hex = (bytes) => Array.from(bytes, (x) => x.toString(16).padStart(2, "0")).join("");

// `bytes` with a permissions check that matches, or null: not an AES-256
// file, a wrong password, a check that is right already, or one that
// cannot be mended.
export async function mendPermissions(bytes, password = "") {
  let enc;
  try {
    enc = await encryptionOf(() => bytes);
  } catch {
    return null;
  }
  if (!enc) return null;
  const { b } = enc;
  const d = dictionaryAt(b, enc.s, enc.e);
  const num = (key) => (d?.has(key) ? numberAt(b, ...d.get(key)) : NaN);
  const str = (key) => (d?.has(key) && (b[d.get(key)[0]] === 0x28 || b[d.get(key)[0]] === 0x3c) ? latin1Bytes(stringBytes(latin1(b, ...d.get(key)))) : null);
  const revision = num("R");
  if (revision !== 5 && revision !== 6) return null;
  const keys = { O: str("O"), U: str("U"), OE: str("OE"), UE: str("UE") };
  if (!(keys.O?.length >= 48 && keys.U?.length >= 48 && keys.OE?.length === 32 && keys.UE?.length === 32)) return null;
  const P = num("P");
  if (!Number.isInteger(P)) return null;
  const pw = new TextEncoder().encode(password).subarray(0, 127);
  const key = await fileKey(revision, pw, keys);
  if (!key || key.length !== 32) return null;
  const aes = await aesKey(key);
  const zero = new Uint8Array(16);
  const metadata = !(d.has("EncryptMetadata") && latin1(b, ...d.get("EncryptMetadata")).trim() === "false");
  const perms = str("Perms");
  if (perms?.length === 16) {
    const had = await decryptBlocks(aes, zero, perms);
    const p = (had[0] | (had[1] << 8) | (had[2] << 16) | (had[3] << 24)) >>> 0;
    if (latin1(had, 9, 12) === "adb" && p === P >>> 0 && (had[8] === 0x46 || metadata)) return null;
  }
  const block = new Uint8Array(16);
  for (let i = 0; i < 4; i++) block[i] = (P >>> (8 * i)) & 255;
  block.fill(255, 4, 8);
  block[8] = metadata ? 0x54 : 0x46; // T, F
  block.set(latin1Bytes("adb"), 9);
  globalThis.crypto.getRandomValues(block.subarray(12));
  const fresh = hex(await encryptBlocks(aes, zero, block));
  // Written over the old check when it is 32 hexadecimal digits ...
  const at = d.get("Perms");
  if (at && /^<[0-9a-fA-F]{32}>$/.test(latin1(b, at[0], at[1]))) {
    const out = b.slice();
    out.set(latin1Bytes(fresh), at[0] + 1);
    return out;
  }
  // ... else in an update that writes the dictionary again.
  if (!enc.num) return null;
  let body = "<<";
  for (const [k, [s, e]] of d) if (k !== "Perms") body += ` /${k} ${latin1(b, s, e)}`;
  body += ` /Perms <${fresh}> >>`;
  const t = dictionaryAt(b, enc.trailer.s, enc.trailer.e);
  const skip = ["Prev", "XRefStm", "Type", "W", "Index", "Filter", "DecodeParms", "Length"];
  let trailer = "<<";
  for (const [k, [s, e]] of t) if (!skip.includes(k)) trailer += ` /${k} ${latin1(b, s, e)}`;
  trailer += ` /Prev ${enc.xrefAt} >>`;
  const start = b.length + 1;
  const object = `\n${enc.num} ${enc.gen} obj\n${body}\nendobj\n`;
  const xrefAt = b.length + object.length;
  const tail = `xref\n${enc.num} 1\n${String(start).padStart(10, "0")} ${String(enc.gen).padStart(5, "0")} n\r\ntrailer\n${trailer}\nstartxref\n${xrefAt}\n%%EOF\n`;
  return join(b, latin1Bytes(object + tail));
}
