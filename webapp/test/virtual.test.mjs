// The page grid's virtual list: which cards are built for a scroll
// position, and how the keyboard reaches a card not built yet.
import { test } from "node:test";
import assert from "node:assert/strict";
import { visibleRange, scrollToShow, cardPlace, columnsOf, keyTarget } from "../src/js/ui/virtual.js";

// Five columns of cards 200 px high with 16 px between rows, 16 px above.
const grid = { columns: 5, pitch: 216, pad: 16 };

test("the cards built are the rows on screen and a few more, whole rows, with the room of the others", () => {
  const cases = [
    // [count, top, height, overscan] -> [first, last]
    [[100000, 0, 800, 3], [0, 35]], // rows 0..3 shown, 3 more below
    [[100000, 16 + 216 * 1000, 800, 3], [4985, 5035]], // rows 997..1006
    [[100000, 16 + 216 * 1000 + 100, 800, 0], [5000, 5025]], // rows 1000..1004, partly
    [[100000, 216 * 20000, 800, 3], [99980, 100000]], // past the end: the last rows
    [[7, 0, 800, 3], [0, 7]], // fewer than a screen
    [[0, 0, 800, 3], [0, 0]],
    [[12, 0, 0, 0], [0, 0]], // a grid with no height yet shows nothing
  ];
  for (const [[count, top, height, overscan], [first, last]] of cases) {
    const r = visibleRange({ ...grid, count, top, height, overscan });
    assert.deepEqual([r.first, r.last], [first, last], `count ${count} at ${top}`);
    assert.equal(r.first % grid.columns, 0, "a range starts a row");
    const rows = Math.ceil(count / grid.columns);
    // The rows left out above and below, with the rows built, make the whole height.
    const built = Math.ceil((r.last - r.first) / grid.columns);
    assert.equal(r.skipTop + built * grid.pitch + r.skipBottom, rows * grid.pitch, `height at ${top}`);
  }
});

test("a grid not measured yet builds every card rather than none", () => {
  assert.deepEqual(visibleRange({ count: 30, columns: 0, pitch: 0, top: 0, height: 500 }), { first: 0, last: 30, skipTop: 0, skipBottom: 0 });
});

test("a card not built is brought into view by the least scroll, then built", () => {
  const height = 800;
  const cardHeight = 200;
  for (const [pos, top] of [
    [99999, 0], // End from the top
    [0, 216 * 19000], // Home from the bottom
    [37, 16 + 216 * 4], // the row above the screen
    [70, 0], // the row below it
    [12, 216], // already in view: no scroll
  ]) {
    const to = scrollToShow({ ...grid, pos, cardHeight, top, height });
    const { row } = cardPlace(pos, grid.columns);
    const cardTop = grid.pad + row * grid.pitch;
    assert.ok(cardTop >= to && cardTop + cardHeight <= to + height, `card ${pos} whole in view at ${to}`);
    const r = visibleRange({ ...grid, count: 100000, top: to, height });
    assert.ok(pos >= r.first && pos < r.last, `card ${pos} built at ${to}`);
    if (cardTop >= top && cardTop + cardHeight <= top + height) assert.equal(to, top, `card ${pos} already shown`);
  }
});

test("the keyboard's next card, clamped to the document", () => {
  const layout = { count: 23, columns: 5, rows: 3 };
  const cases = [
    ["ArrowRight", 4, 5],
    ["ArrowLeft", 0, 0],
    ["ArrowDown", 19, 22],
    ["ArrowUp", 3, 0],
    ["ArrowUp", 12, 7],
    ["PageDown", 2, 17],
    ["PageDown", 10, 22],
    ["PageUp", 16, 1],
    ["Home", 14, 0],
    ["End", 3, 22],
    ["a", 3, null],
  ];
  for (const [key, from, to] of cases) assert.equal(keyTarget(key, from, layout), to, `${key} from ${from}`);
});

test("columns are read from the grid's resolved tracks", () => {
  for (const [tracks, n] of [
    ["192px 192px 192.5px", 3],
    ["176px", 1],
    ["none", 1],
    ["", 1],
    [undefined, 1],
  ])
    assert.equal(columnsOf(tracks), n, String(tracks));
});
