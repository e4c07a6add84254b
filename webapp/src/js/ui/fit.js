// A bar of controls kept on one row as the window narrows: the classes of
// `steps` are put on it one after another, each letting more labels give way
// to their icons (app.css), until its controls fit; a bar that still does not
// fit is let wrap ("crowded") rather than cut off. Measured, not guessed from
// the window's width, as the labels' lengths differ from one language to
// another.

export function keepOneRow(bar, steps) {
  const fit = () => {
    bar.classList.remove(...steps, "crowded");
    for (const step of steps) {
      if (!overflows(bar)) return;
      bar.classList.add(step);
    }
    if (overflows(bar)) bar.classList.add("crowded");
  };
  // Measured again when the window's width changes (the bar's container:
  // the bar's own height changes as it wraps) and when a text in it does
  // (a language, a document's counts); its own classes are not watched.
  new ResizeObserver(fit).observe(bar.parentElement);
  new MutationObserver(fit).observe(bar, { childList: true, characterData: true, subtree: true });
  return fit;
}

// The last control shown ends past the bar's content edge (the bar does not
// wrap, so its controls run on to the right).
function overflows(bar) {
  const shown = [...bar.children].filter((el) => el.getClientRects().length > 0);
  const last = shown.at(-1);
  if (!last) return false;
  const edge = bar.getBoundingClientRect().right - parseFloat(getComputedStyle(bar).paddingRight);
  return last.getBoundingClientRect().right > edge + 0.5;
}
