// Finding text in a document's pages, without the DOM: the engine is asked
// a few pages at a time (each answer short, so that a stop is heard at once
// and thumbnails keep coming), and which pages hold the text is kept by
// their keys, so that edits made meanwhile leave the answer valid.

// The longest a query may be (characters).
export const MAX_QUERY = 500;

// What is looked for: the text as typed, spaces at its ends dropped; ""
// for nothing to look for.
export function cleanQuery(text) {
  return String(text ?? "")
    .trim()
    .slice(0, MAX_QUERY);
}

export class TextSearch {
  // find(src, indices, query): resolves to how often the query is on each
  // of these pages of a source (an array of counts, in their order).
  // onProgress(done, total): pages looked at so far. `targetMs`: how long
  // one request should take; each asks for as many pages as the last ones
  // did in that time.
  constructor({ find, onProgress = () => {}, now = () => performance.now(), targetMs = 150, maxBatch = 64 }) {
    this.find = find;
    this.onProgress = onProgress;
    this.now = now;
    this.targetMs = targetMs;
    this.maxBatch = maxBatch;
    this.stopped = false;
  }

  // Looks for `query` on `pages` ([{key, src, index, blank}]; blank pages
  // hold no text). Resolves to {hits: Map key -> count, matches, done,
  // total, stopped}; `done` pages were looked at before a stop. An error of
  // the engine rejects.
  async run(pages, query) {
    const todo = pages.filter((p) => !p.blank && p.src);
    const hits = new Map();
    let matches = 0;
    let done = 0;
    let batch = 4;
    this.onProgress(0, todo.length);
    while (done < todo.length && !this.stopped) {
      // One source a request, pages in their order.
      const src = todo[done].src;
      let end = done + 1;
      while (end < todo.length && end - done < batch && todo[end].src === src) end++;
      const part = todo.slice(done, end);
      const started = this.now();
      const counts = await this.find(
        src,
        part.map((p) => p.index),
        query,
      );
      const took = Math.max(1, this.now() - started);
      part.forEach((p, k) => {
        const n = counts[k] ?? 0;
        if (n > 0) {
          hits.set(p.key, (hits.get(p.key) ?? 0) + n);
          matches += n;
        }
      });
      done = end;
      this.onProgress(done, todo.length);
      // As many pages as fit the time wanted, changing by at most a factor
      // of two each time.
      const fit = Math.floor((part.length * this.targetMs) / took);
      batch = Math.max(1, Math.min(this.maxBatch, 2 * part.length, Math.max(Math.ceil(part.length / 2), fit)));
    }
    return { hits, matches, done, total: todo.length, stopped: this.stopped && done < todo.length };
  }

  stop() {
    this.stopped = true;
  }
}

// The page holding a hit after (`dir` 1) or before (-1) the page `fromKey`,
// going round the document's end; null when no page holds one. From a page
// that is not in the document, the first (or last) hit.
export function nextHit(pages, hits, fromKey, dir = 1) {
  const n = pages.length;
  if (!n || !hits?.size) return null;
  const from = pages.findIndex((p) => p.key === fromKey);
  let at = from < 0 ? (dir > 0 ? -1 : n) : from;
  for (let step = 0; step < n; step++) {
    at = (at + dir + n) % n;
    if (hits.has(pages[at].key)) return pages[at].key;
  }
  return null;
}

// Which of the hits a page is (1-based), and how many pages of the
// document hold one: {at, of}; at 0 when this page holds none.
export function hitPlace(pages, hits, key) {
  let of = 0;
  let at = 0;
  for (const p of pages) {
    if (!hits.has(p.key)) continue;
    of++;
    if (p.key === key) at = of;
  }
  return { at, of };
}
