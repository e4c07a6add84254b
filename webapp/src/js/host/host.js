// The desktop host's interface, with plain-browser fallbacks.

import { bytesToBase64, base64ToBytes, chunkRanges, concatBytes } from "../base/base64.js";
import { Cancelled } from "../base/cancelled.js";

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

// A save or archive the host receives while its document is still being
// made: pieces are sent in order as they are pushed, in chunks of
// CHUNK_BYTES, each through Base64 text and a bridge message (smaller chunks
// leave less for the garbage collector at any moment), and let go once
// sent. `stop()` true ends the sending with Cancelled.
export class Upload {
  // kind: "save" or "archive".
  static async begin(kind, name, { stop } = {}) {
    return new Upload(kind, name, await Upload.open(kind, name), stop);
  }

  static open(kind, name) {
    return kind === "archive" ? api().archive_begin(name) : api().save_begin(name);
  }

  constructor(kind, name, id, stop) {
    this.kind = kind;
    this.name = name;
    this.id = id;
    this.stop = stop;
    this.sent = 0;
    this.total = 0;
    this.onProgress = null;
    this.chain = Promise.resolve();
    this.ended = false;
  }

  // Resolves, or rejects, once this piece is sent.
  push(piece) {
    this.total += piece.length;
    this.chain = this.chain.then(() => this.send(piece));
    this.chain.catch(() => {}); // kept for finish()
    return this.chain;
  }

  async send(piece) {
    for (const [start, end] of chunkRanges(piece.length, CHUNK_BYTES)) {
      if (this.stop?.()) throw new Cancelled("cancelled");
      await api().save_chunk(this.id, bytesToBase64(piece.subarray(start, end)));
      this.sent += end - start;
      this.onProgress?.(this.sent, this.total);
    }
  }

  // What was sent is void: the host drops it, and the document starts again.
  restart() {
    this.total = 0;
    this.chain = this.chain.then(async () => {
      const old = this.id;
      this.id = await Upload.open(this.kind, this.name);
      this.sent = 0;
      await api().save_abort(old);
    });
    this.chain.catch(() => {});
  }

  // Sends what is left and ends it: the written path (null when the user
  // cancelled the panel), or the name the archive stored it under. A
  // failure or a stop gives the upload up before it is thrown.
  async finish({ onProgress, onPanel } = {}) {
    this.onProgress = onProgress;
    onProgress?.(this.sent, this.total);
    try {
      await this.chain;
    } catch (e) {
      await this.abort();
      throw e;
    }
    this.ended = true;
    onPanel?.();
    if (this.kind === "archive") {
      const stored = await api().archive_finish(this.id);
      if (typeof stored !== "string" || stored === "") throw new Error("missing");
      return stored;
    }
    const path = await api().save_finish(this.id);
    return typeof path === "string" && path !== "" ? path : null;
  }

  // Gives it up (the host drops what it received); safe to call at any time.
  async abort() {
    if (this.ended) return;
    this.ended = true;
    try {
      await this.chain;
    } catch {
      /* what failed is given up below */
    }
    try {
      await api().save_abort(this.id);
    } catch {
      /* an older host keeps it until it quits */
    }
  }
}

export function beginUpload(kind, name, options) {
  return Upload.begin(kind, name, options);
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

export function downloadBytes(name, bytes, type = "application/pdf") {
  const url = URL.createObjectURL(new Blob(piecesOf(bytes), { type }));
  const a = document.createElement("a");
  a.href = url;
  a.download = name;
  a.hidden = true;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60_000);
}
