// Documents scanned one side at a time: the fronts in one pass, then the
// stack turned over and the backs in another, which comes out last page
// first. No DOM; page lists as in model.js.

// The pages of a two-sided document from its two passes: front 1, back 1,
// front 2, back 2… `backsReversed`: the backs' pass is in reverse order (as a
// turned stack gives it). A pass longer than the other keeps its extra pages
// at the end, in their order, so that nothing scanned is lost.
export function interleavePages(fronts, backs, backsReversed = true) {
  const b = backsReversed ? backs.slice().reverse() : backs;
  const out = [];
  const n = Math.max(fronts.length, b.length);
  for (let i = 0; i < n; i++) {
    if (i < fronts.length) out.push(fronts[i]);
    if (i < b.length) out.push(b[i]);
  }
  return out;
}

// The pages with those whose keys are in `keys` (a Set) in reverse order,
// each taking the place of another: the pages not chosen stay where they
// are. A new array.
export function reverseKeys(pages, keys) {
  const places = [];
  pages.forEach((p, i) => {
    if (keys.has(p.key)) places.push(i);
  });
  const out = pages.slice();
  for (let k = 0; k < places.length; k++) out[places[k]] = pages[places[places.length - 1 - k]];
  return out;
}
