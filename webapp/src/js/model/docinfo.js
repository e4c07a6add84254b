// A document's properties as the user edits them: title, author, subject
// and keywords. No DOM.

export const INFO_FIELDS = ["title", "author", "subject", "keywords"];
// Characters a property keeps: more is no title, and every save writes them.
export const INFO_MAX = 2000;

// The properties from what the user typed: each a string, without line
// breaks for all but the keywords' (joined by spaces), trimmed, bounded.
export function normInfo(values = {}) {
  const out = {};
  for (const f of INFO_FIELDS) {
    const v = String(values[f] ?? "")
      .replace(/[\r\n]+/g, " ")
      .trim();
    out[f] = Array.from(v).slice(0, INFO_MAX).join("");
  }
  return out;
}

export function sameInfo(a, b) {
  if (!a || !b) return a === b;
  return INFO_FIELDS.every((f) => (a[f] ?? "") === (b[f] ?? ""));
}
