// The arithmetic of the page grid's virtual list, without the DOM: which
// cards to build for a scroll position, where a card not built stands, and
// how far to scroll to bring one into view. The grid is laid out in rows of
// `columns` cards of one height; `pitch` is a row's height with its gap,
// `pad` the room above the first row.

// Rows built above and below those on screen: enough that a wheel's turn
// or a key press finds its cards already made.
export const OVERSCAN_ROWS = 3;

// The cards [first, last) to build for a view of `height` pixels scrolled
// by `top`, and the room the rows left out take above (`skipTop`) and below
// (`skipBottom`), gaps included. `first` begins a row.
export function visibleRange({ count, columns, pitch, pad = 0, top, height, overscan = OVERSCAN_ROWS }) {
  const cols = Math.max(1, Math.floor(columns) || 1);
  const rows = Math.ceil(Math.max(0, count) / cols);
  if (!rows || !(pitch > 0)) return { first: 0, last: Math.max(0, count), skipTop: 0, skipBottom: 0 };
  const y = Math.max(0, top - pad);
  const firstRow = clamp(Math.floor(y / pitch) - overscan, 0, rows);
  const lastRow = clamp(Math.ceil((y + Math.max(0, height)) / pitch) + overscan, firstRow, rows);
  return {
    first: firstRow * cols,
    last: Math.min(count, lastRow * cols),
    skipTop: firstRow * pitch,
    skipBottom: (rows - lastRow) * pitch,
  };
}

// Where card `pos` stands: its row's top (from the top of the first row)
// and its column.
export function cardPlace(pos, columns) {
  const cols = Math.max(1, Math.floor(columns) || 1);
  return { row: Math.floor(pos / cols), column: pos % cols };
}

// The scroll position that shows card `pos` whole, moving as little as
// possible; the current one when it is already in view. `cardHeight` is a
// card's own height (the pitch less the gap).
export function scrollToShow({ pos, columns, pitch, pad = 0, cardHeight = pitch, top, height }) {
  const { row } = cardPlace(pos, columns);
  const cardTop = pad + row * pitch;
  const cardBottom = cardTop + cardHeight;
  if (cardTop < top) return Math.max(0, cardTop - pad);
  if (cardBottom > top + height) return Math.max(0, cardBottom - height + pad);
  return top;
}

// The number of columns in a resolved grid-template-columns value
// ("192px 192px 192px"), 1 when there is none.
export function columnsOf(tracks) {
  const parts = String(tracks ?? "")
    .trim()
    .split(/\s+/)
    .filter((s) => /^[\d.]+px$/.test(s));
  return Math.max(1, parts.length);
}

// The card the keyboard moves to from `pos` among `count` cards laid out
// in `columns`, for an arrow, Home, End, PageUp or PageDown (`rows` rows to
// a screen); null for any other key.
export function keyTarget(key, pos, { count, columns, rows = 1 }) {
  const cols = Math.max(1, columns);
  const page = cols * Math.max(1, rows);
  const step = { ArrowLeft: -1, ArrowRight: 1, ArrowUp: -cols, ArrowDown: cols, PageUp: -page, PageDown: page }[key];
  if (step !== undefined) return clamp(pos + step, 0, count - 1);
  if (key === "Home") return 0;
  if (key === "End") return count - 1;
  return null;
}

function clamp(v, lo, hi) {
  return Math.max(lo, Math.min(hi, v));
}
