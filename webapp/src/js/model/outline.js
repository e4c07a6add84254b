// Where the bookmarks and named destinations of the sources land in a
// produced document. Pure functions: the engine reads the sources' outlines
// and names, these decide what is kept and where it points, and the engine
// writes the result.
//
// An outline node read from a source: {title, page (0-based page of the
// source, or -1 without a target), view ({kind, params}) or null, children,
// and `away` for one that leaves the document: {file, page, view} (a page of
// another file) or {uri}}. A node of the result: {title, pos (0-based page
// of the result), view, children, away}.

import { baseName } from "./model.js";

// First place of every (source, page) in the result: a page used twice is
// reached at its first use.
export function firstPlaces(pages) {
  const places = new Map();
  pages.forEach((p, pos) => {
    if (!p.src) return;
    const key = `${p.src}:${p.index}`;
    if (!places.has(key)) places.set(key, pos);
  });
  return places;
}

// Keeps the entries whose page is in the result; an entry whose page was
// deleted goes, and its children take its place. An entry without a target
// stays only for the children it keeps.
function mapNodes(nodes, src, places) {
  const out = [];
  for (const node of nodes ?? []) {
    const children = mapNodes(node.children, src, places);
    const pos = node.page >= 0 ? places.get(`${src}:${node.page}`) : undefined;
    // One that leaves the document (another file, a web address) stays.
    if (node.away) out.push({ title: node.title, pos: children[0]?.pos ?? null, view: null, away: node.away, children });
    else if (pos !== undefined) out.push({ title: node.title, pos, view: node.view ?? null, children });
    else if (node.page < 0 && children.length) out.push({ title: node.title, pos: children[0].pos, view: null, children });
    else out.push(...children);
  }
  return out;
}

// pages: the result's page list [{src, index}] (src null for a blank page); sources: Map of source id to
// {name, outline}. One source: its outline, trimmed to the kept pages.
// Several: one entry per source, named after its file and pointing at its
// first page, with that source's outline under it.
export function buildOutline(pages, sources) {
  const places = firstPlaces(pages);
  const order = [];
  const firstPos = new Map();
  pages.forEach((p, pos) => {
    if (p.src && !firstPos.has(p.src)) {
      firstPos.set(p.src, pos);
      order.push(p.src);
    }
  });
  if (order.length === 0) return [];
  if (order.length === 1) return mapNodes(sources.get(order[0])?.outline, order[0], places);
  return order.map((src) => ({
    title: baseName(sources.get(src)?.name ?? ""),
    pos: firstPos.get(src),
    view: null,
    children: mapNodes(sources.get(src)?.outline, src, places),
  }));
}

// Named destinations of the result: every name whose page is kept, pointing
// at its new place. A name defined by two sources keeps the first one's
// meaning (in the result's order), since the links of both use the bare name.
// names: Map of source id to [{name, page, view}]. Returns [{name, pos,
// view}] sorted by name, as a name tree wants them.
export function buildNames(pages, names) {
  const places = firstPlaces(pages);
  const seen = new Set();
  const out = [];
  const order = [...new Set(pages.map((p) => p.src).filter(Boolean))];
  for (const src of order) {
    for (const n of names.get(src) ?? []) {
      if (seen.has(n.name)) continue;
      const pos = places.get(`${src}:${n.page}`);
      if (pos === undefined) continue;
      seen.add(n.name);
      out.push({ name: n.name, pos, view: n.view ?? null });
    }
  }
  out.sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
  return out;
}

export function countNodes(nodes) {
  return (nodes ?? []).reduce((n, node) => n + 1 + countNodes(node.children), 0);
}
