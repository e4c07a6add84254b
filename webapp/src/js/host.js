// The desktop host's interface, with plain-browser fallbacks.

import { bytesToBase64, base64ToBytes, chunkRanges, concatBytes } from "./base64.js";

// Bytes per save_chunk message; each chunk is Base64-encoded on its own.
export const CHUNK_BYTES = 1024 * 1024;
// Bytes asked for per archive_read call.
export const READ_BYTES = 3 * 1024 * 1024;

export function isNative() {
  return Boolean(window.__QUIBRA_NATIVE__) && typeof window.pywebview?.api === "object";
}

function api() {
  return window.pywebview.api;
}

function errorText(e) {
  if (e == null) return "";
  if (typeof e === "string") return e;
  return e.message || String(e);
}
export { errorText };

// ---- Preferences -------------------------------------------------------

export async function loadPrefs() {
  if (!isNative()) {
    const prefs = {};
    for (const key of ["quibra-lang", "quibra-theme"]) {
      try {
        const v = localStorage.getItem(key);
        if (v !== null) prefs[key] = v;
      } catch {
        /* storage may be disabled */
      }
    }
    return prefs;
  }
  let text;
  try {
    text = await api().prefs_load();
  } catch {
    return {};
  }
  if (typeof text !== "string" || text === "") return {};
  try {
    const v = JSON.parse(text);
    return v && typeof v === "object" && !Array.isArray(v) ? v : {};
  } catch {
    return {};
  }
}

// Stores string values; null removes a key.
export async function mergePrefs(changes) {
  if (!isNative()) {
    for (const [k, v] of Object.entries(changes)) {
      if (v === null) localStorage.removeItem(k);
      else localStorage.setItem(k, v);
    }
    return;
  }
  await api().prefs_merge(JSON.stringify(changes));
}

// ---- Saving and archiving ---------------------------------------------

// The document as a list of byte pieces (one Uint8Array is one piece).
function piecesOf(bytes) {
  return Array.isArray(bytes) ? bytes : [bytes];
}

export function sizeOf(bytes) {
  return piecesOf(bytes).reduce((n, p) => n + p.length, 0);
}

export class Cancelled extends Error {
  code = "cancelled";
}

// Sends bytes as a pending save. onProgress(sent, total) after each chunk;
// `stop()` true ends the sending with Cancelled. Chunks of 1 MiB: each goes
// through Base64 text and a bridge message, so smaller chunks leave less
// for the garbage collector at any moment.
// A list of pieces is emptied as they are sent: a large document's bytes
// are let go while it is handed over, not after.
async function sendChunks(id, bytes, onProgress, stop) {
  const total = sizeOf(bytes);
  const pieces = piecesOf(bytes);
  let sent = 0;
  onProgress?.(0, total);
  while (pieces.length) {
    const piece = pieces[0];
    for (const [start, end] of chunkRanges(piece.length, CHUNK_BYTES)) {
      if (stop?.()) throw new Cancelled("cancelled");
      await api().save_chunk(id, bytesToBase64(piece.subarray(start, end)));
      sent += end - start;
      onProgress?.(sent, total);
    }
    pieces.shift();
  }
}

// Returns the written path, or null when the user cancelled the panel.
export async function saveBytes(name, bytes, { onProgress, onPanel, stop } = {}) {
  const id = await api().save_begin(name);
  await sendChunks(id, bytes, onProgress, stop);
  onPanel?.();
  const path = await api().save_finish(id);
  return typeof path === "string" && path !== "" ? path : null;
}

// Returns the name under which the archive stored the file.
export async function archiveBytes(name, bytes, { onProgress, stop } = {}) {
  const id = await api().archive_begin(name);
  await sendChunks(id, bytes, onProgress, stop);
  const stored = await api().archive_finish(id);
  if (typeof stored !== "string" || stored === "") throw new Error("missing");
  return stored;
}

export async function archiveInfo() {
  const info = await api().archive_info();
  return info && typeof info.dir === "string" ? info.dir : "";
}

export async function archiveList() {
  const list = await api().archive_list();
  if (!Array.isArray(list)) return [];
  return list
    .filter((e) => e && typeof e.name === "string")
    .map((e) => ({ name: e.name, size: Number(e.size) || 0, mtime: Number(e.mtime) || 0 }));
}

// Reads a whole archived file in slices until a short read. Returns null
// when the host cannot open it (the empty reply).
export async function archiveRead(name, { onProgress } = {}) {
  const parts = [];
  let offset = 0;
  for (;;) {
    const text = await api().archive_read(name, offset, READ_BYTES);
    if (typeof text !== "string") return null;
    const bytes = base64ToBytes(text);
    parts.push(bytes);
    offset += bytes.length;
    onProgress?.(offset);
    if (bytes.length < READ_BYTES) break;
  }
  return concatBytes(parts);
}

export async function archiveDelete(name) {
  await api().archive_delete(name);
}

export async function archiveReveal() {
  await api().archive_reveal();
}

export async function openUrl(key, lang) {
  await api().open_url(key, lang);
}

// ---- Plain browser ----------------------------------------------------

export function downloadBytes(name, bytes) {
  const url = URL.createObjectURL(new Blob(piecesOf(bytes), { type: "application/pdf" }));
  const a = document.createElement("a");
  a.href = url;
  a.download = name;
  a.hidden = true;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60_000);
}
