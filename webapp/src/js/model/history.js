// Undo and redo entries that hold what an edit changed, not a copy of the
// page list: a list of 100,000 pages kept a hundred times was 80 MB, and a
// rotation of every page kept each page twice, the old and the turned one.
// An entry turns the list as it is now into the list it was. Pages are
// never changed in place, so a page that an edit left alone is the same
// object before and after it. Pure: the tests run it in Node.
//
// An entry holds:
// - for an edit that kept the number of pages (a rotation, a reversal), the
//   places whose page differs: where only the turn differs, runs of places
//   with the turn they had (`turns`: [start, count, rotation] triples),
//   else the page that was there (`at`, `pages`);
// - for any other edit, the stretch between the pages the lists share at
//   their start and at their end, as it was (`from`, `length`, `pages`).

// A page as it was, but for its turn.
function withTurn(p, rotation) {
  if (p.crop) return { ...p, rotation };
  return p.blank
    ? { key: p.key, src: p.src, index: p.index, rotation, blank: p.blank }
    : { key: p.key, src: p.src, index: p.index, rotation };
}

// A page's crop is kept by the pages made from it (a turn keeps the same
// margins), so that a crop changed is a page changed, not a turn.
const onlyTurned = (a, b) => a.key === b.key && a.src === b.src && a.index === b.index && a.blank === b.blank && a.crop === b.crop;

// The entry that makes `before` again from `now`.
export function entryBetween(now, before) {
  if (now.length === before.length) {
    const turns = [];
    const at = [];
    const pages = [];
    for (let i = 0; i < now.length; i++) {
      const was = before[i];
      if (now[i] === was) continue;
      if (!onlyTurned(now[i], was)) {
        at.push(i);
        pages.push(was);
        continue;
      }
      const last = turns.length - 3;
      if (last >= 0 && turns[last] + turns[last + 1] === i && turns[last + 2] === was.rotation) turns[last + 1]++;
      else turns.push(i, 1, was.rotation);
    }
    return { turns: Int32Array.from(turns), at: Int32Array.from(at), pages };
  }
  let start = 0;
  const shortest = Math.min(now.length, before.length);
  while (start < shortest && now[start] === before[start]) start++;
  let end = 0;
  while (end < shortest - start && now[now.length - 1 - end] === before[before.length - 1 - end]) end++;
  return { from: start, length: now.length - start - end, pages: before.slice(start, before.length - end) };
}

// The list the entry was made for, from the list as it is now.
export function applyEntry(entry, now) {
  if (entry.turns) {
    const out = now.slice();
    const { turns, at, pages } = entry;
    for (let r = 0; r < turns.length; r += 3) {
      for (let i = turns[r]; i < turns[r] + turns[r + 1]; i++) out[i] = withTurn(now[i], turns[r + 2]);
    }
    for (let k = 0; k < at.length; k++) out[at[k]] = pages[k];
    return out;
  }
  const { from, length, pages } = entry;
  const out = now.slice(0, from);
  for (const p of pages) out.push(p);
  for (let i = from + length; i < now.length; i++) out.push(now[i]);
  return out;
}

// The pages an entry holds (those it may bring back).
export function entryPages(entry) {
  return entry.pages;
}
