// Split by bookmarks: one part per top-level bookmark, from the page it
// goes to up to the next one's, each named after its bookmark. No DOM: the
// engine reads the bookmarks, this places them in a document's pages.

import { baseName, extractName } from "./model.js";

// Characters of a part's name: as many as a file name can take with room for
// a number and the extension, well under what the host allows.
const NAME_CHARS = 120;

// A bookmark's title as a file name's base: no path separator, none of the
// characters other systems refuse, no control or format character, no
// leading or trailing space or dot (a hidden file, a name Windows drops),
// bounded in length (whole characters, a surrogate pair never cut). Empty
// when nothing is left.
export function safeBase(title, max = NAME_CHARS) {
  const plain = String(title ?? "")
    .normalize("NFC")
    .replace(/\s+/gu, " ")
    .replace(/[\\/:*?"<>|]|\p{Cc}|\p{Cf}/gu, "_");
  const cut = Array.from(plain).slice(0, max).join("");
  return cut.replace(/^[ .]+|[ .]+$/g, "");
}

// File names for these bases, each with ".pdf": one that is empty takes
// `fallback(k)`, and one already taken (letter case aside, as some file
// systems do) gets " (2)", " (3)"…
export function uniqueNames(bases, fallback) {
  const taken = new Set();
  return bases.map((b, k) => {
    const base = b || fallback(k);
    let name = `${base}.pdf`;
    for (let n = 2; taken.has(name.toLowerCase()); n++) name = `${base} (${n}).pdf`;
    taken.add(name.toLowerCase());
    return name;
  });
}

// The parts of a document at its sources' top-level bookmarks.
// pages: the document's page list; outlines: Map src -> the source's
// top-level bookmarks [{title, page}] (page 0-based in the source, -1 when it
// goes nowhere in it); docName: the document's name.
// A bookmark marks the first place its page has in the document; one whose
// page is not there, or whose place another bookmark took, marks nothing.
// Pages before the first bookmark (a cover, say) make a part of their own,
// named after the document. Returns [{name, from, to}] (0-based, `to`
// excluded) in page order; [] when no bookmark marks a page.
export function bookmarkParts(pages, outlines, docName) {
  const firstPlace = new Map();
  pages.forEach((p, i) => {
    if (!p.src) return;
    const key = `${p.src}:${p.index}`;
    if (!firstPlace.has(key)) firstPlace.set(key, i);
  });
  const marks = new Map(); // place -> title
  for (const [src, list] of outlines) {
    for (const b of list ?? []) {
      const at = firstPlace.get(`${src}:${b.page}`);
      if (at !== undefined && !marks.has(at)) marks.set(at, String(b.title ?? ""));
    }
  }
  if (!marks.size) return [];
  const starts = [...marks.keys()].sort((a, b) => a - b);
  const ranges = starts.map((from, k) => ({ title: marks.get(from), from, to: starts[k + 1] ?? pages.length }));
  if (starts[0] > 0) ranges.unshift({ title: null, from: 0, to: starts[0] });
  const base = baseName(docName);
  const names = uniqueNames(
    ranges.map((r) => (r.title === null ? extractName(docName, span(r)).replace(/\.pdf$/, "") : safeBase(r.title))),
    (k) => `${base}-${k + 1}`,
  );
  return ranges.map((r, k) => ({ name: names[k], from: r.from, to: r.to }));
}

function span({ from, to }) {
  const out = [];
  for (let i = from; i < to; i++) out.push(i + 1);
  return out;
}
