// The workbench's bars at the window sizes the test gives (workbench-toolbar.sh
// resizes the window when asked in the log), in each language: each bar on
// one row, nothing overlapping or cut off at the window's edge, and the Tools
// menu inside the window. Screenshots at the default size and the smallest.
await app.engineReady();
// The page's texts put in each language as it does at start (a change of
// language through the settings starts the page afresh).
const base = (path) => new URL(path, document.baseURI).href;
const { makeT } = await import(base("js/base/i18n.js"));
const { applyTexts } = await import(base("js/ui/dom.js"));
await app.open([await app.makeFixture(4, "A"), await app.makeFixture(2, "B")]);
await app.idle();
app.select([0, 1]);

const shown = (el) => el.getClientRects().length > 0 && el.getBoundingClientRect().width > 0;
// The bar's controls on one row (each overlaps every other vertically), side
// by side without overlapping, all within the bar and the window.
function oneRow(bar, where) {
  const box = bar.getBoundingClientRect();
  const kids = [...bar.children].filter((el) => shown(el) && !el.classList.contains("spacer"));
  const r = kids.map((el) => el.getBoundingClientRect());
  const name = (i) => kids[i].id || kids[i].className || kids[i].tagName;
  const top = Math.max(...r.map((b) => b.top));
  const bottom = Math.min(...r.map((b) => b.bottom));
  check(top < bottom, `${where}: #${bar.id || bar.className} is on more than one row`);
  for (let i = 0; i < r.length; i++) {
    check(r[i].left >= box.left - 0.5 && r[i].right <= Math.min(box.right, innerWidth) + 0.5,
      `${where}: ${name(i)} is cut off (${Math.round(r[i].left)}..${Math.round(r[i].right)} of ${Math.round(box.right)})`);
    for (let j = i + 1; j < r.length; j++) {
      const apart = r[i].right <= r[j].left + 0.5 || r[j].right <= r[i].left + 0.5;
      check(apart, `${where}: ${name(i)} and ${name(j)} overlap`);
    }
  }
}

async function atWidth(width) {
  await api.selftest_log(`width ${width}`);
  for (let i = 0; i < 100 && innerWidth !== width; i++) await sleep(50);
  check(innerWidth === width, `the window is ${innerWidth} px wide, not ${width}`);
  await sleep(200);
  for (const lang of ["en", "it", "de", "fr"]) {
    applyTexts(lang, makeT(lang));
    await sleep(50);
    const where = `${width} px, ${lang}`;
    for (const bar of [document.querySelector(".topbar"), document.querySelector(".doc-head"), $("page-toolbar")]) oneRow(bar, where);
    $("btn-tools").click();
    const menu = $("tools-menu").getBoundingClientRect();
    check(menu.left >= 0 && menu.right <= innerWidth && menu.bottom <= innerHeight, `${where}: the Tools menu is outside the window`);
    $("tools-menu").querySelector('[role="menuitem"]:not([aria-disabled="true"])')?.blur();
    if (lang === "en" && (width === 1240 || width === 800)) {
      for (const theme of ["light", "dark"]) {
        await app.setTheme(theme);
        await sleep(200);
        await api.selftest_snapshot(`toolbar-${width}-${theme}`);
      }
    }
    $("btn-tools").click();
  }
}

await atWidth(1240);
await atWidth(1024);
await atWidth(800);
await api.selftest_done(JSON.stringify({ ok: errors.length === 0, errors }));
