// What the page's views share of the DOM: elements by id, the sprite's
// icons, the texts put in by language, the host-only controls.

export const $ = (id) => document.getElementById(id);

export function icon(id) {
  const svg = document.createElementNS("http://www.w3.org/2000/svg", "svg");
  svg.setAttribute("class", "icon");
  svg.setAttribute("aria-hidden", "true");
  const use = document.createElementNS("http://www.w3.org/2000/svg", "use");
  use.setAttribute("href", `#${id}`);
  svg.append(use);
  return svg;
}

// The page's fixed texts, named by data-i18n (content), data-i18n-label
// (an icon button's name and tooltip) and data-i18n-tip (the tooltip of a
// button whose label may give way to its icon).
export function applyTexts(lang, t) {
  document.documentElement.lang = lang;
  for (const el of document.querySelectorAll("[data-i18n]")) el.textContent = t(el.dataset.i18n);
  for (const el of document.querySelectorAll("[data-i18n-tip]")) el.title = t(el.dataset.i18nTip);
  for (const el of document.querySelectorAll("[data-i18n-label]")) {
    const text = t(el.dataset.i18nLabel);
    el.setAttribute("aria-label", text);
    el.title = text;
  }
}

export function hideHostOnly(native) {
  for (const el of document.querySelectorAll("[data-host-only]")) el.hidden = !native;
}
