// The find bar: text looked for in the document shown, page by page in the
// engine's worker (model/search.js), the pages that hold it marked on their
// cards, Enter and F3 going from one to the next. The search shows its
// progress and stops on request; the window keeps answering meanwhile.

import { $ } from "./dom.js";
import { TextSearch, cleanQuery, nextHit, hitPlace } from "../model/search.js";


export class FindBar {
  // doc(): the document shown; engine: the page's engine; text(key, vars);
  // show(key): brings a page's card into view as the current one;
  // changed(): the cards show the hits anew; fail(text): says an error in
  // the status line; select(keys): selects pages.
  constructor({ doc, engine, text, show, changed, fail, select }) {
    this.doc = doc;
    this.engine = engine;
    this.t = text;
    this.showPage = show;
    this.changed = changed;
    this.fail = fail;
    this.sayTimer = 0;
    this.select = select;
    this.search = null; // the search under way
    this.result = null; // {docId, query, hits}
  }

  // The pages holding the text, for the cards of the document shown.
  hits() {
    const r = this.result;
    return r && r.docId === this.doc()?.id ? r.hits : null;
  }

  get running() {
    return this.search !== null;
  }

  wire() {
    $("btn-find").addEventListener("click", () => this.open());
    const input = $("find-input");
    input.addEventListener("keydown", (e) => {
      if (e.key === "Enter") {
        e.preventDefault();
        const query = cleanQuery(input.value);
        if (!query) return;
        const r = this.result;
        if (!this.running && r && r.query === query && r.docId === this.doc()?.id) this.step(e.shiftKey ? -1 : 1);
        else this.run(query);
      } else if (e.key === "Escape") {
        e.preventDefault();
        e.stopPropagation();
        if (this.running) this.stop();
        else this.close();
      }
    });
    input.addEventListener("input", () => this.renderButtons());
    $("btn-find-next").addEventListener("click", () => this.step(1));
    $("btn-find-prev").addEventListener("click", () => this.step(-1));
    $("btn-find-stop").addEventListener("click", () => this.stop());
    $("btn-find-close").addEventListener("click", () => this.close());
    $("btn-find-select").addEventListener("click", () => {
      const hits = this.hits();
      if (hits?.size) this.select([...hits.keys()]);
    });
    $("find-bar").addEventListener("keydown", (e) => {
      if (e.key === "Escape" && !e.defaultPrevented) {
        e.preventDefault();
        this.close();
      }
    });
  }

  open() {
    if (!this.doc()) return;
    $("find-bar").hidden = false;
    const input = $("find-input");
    input.focus();
    input.select();
    this.renderButtons();
  }

  get isOpen() {
    return !$("find-bar").hidden;
  }

  // Closes the bar, stops a search and takes the marks away.
  close() {
    this.stop();
    const had = this.result !== null;
    this.result = null;
    $("find-bar").hidden = true;
    $("find-count").textContent = "";
    clearTimeout(this.sayTimer);
    $("find-said").textContent = "";
    if (had) this.changed();
    this.showPage(null);
  }

  stop() {
    this.search?.stop();
  }

  // Looks for `query` in the document shown; resolves to the result
  // ({query, pages, matches, stopped}) or null when none ran.
  async run(query) {
    const doc = this.doc();
    query = cleanQuery(query);
    if (!doc || !query) return null;
    this.stop();
    await this.finished;
    $("find-input").value = query;
    const search = new TextSearch({
      find: (src, indices, q) => this.engine.findText(src, Int32Array.from(indices), q),
      onProgress: (done, total) => {
        if (this.search !== search) return;
        $("find-progress").value = total ? done / total : 0;
        $("find-count").textContent = this.t("findSearching", { done, total });
      },
    });
    this.search = search;
    this.result = null;
    this.changed();
    $("find-progress").hidden = false;
    $("btn-find-stop").hidden = false;
    this.renderButtons();
    let outcome;
    const pages = doc.pages.slice();
    this.finished = search.run(pages, query).then(
      (r) => (outcome = { r }),
      (error) => (outcome = { error }),
    );
    await this.finished;
    if (this.search === search) this.search = null;
    // What the engine read of the pages is given back.
    for (const src of new Set(pages.map((p) => p.src).filter(Boolean))) this.engine.refresh(src);
    $("find-progress").hidden = true;
    $("btn-find-stop").hidden = true;
    if (outcome.error) {
      const text = this.t("findFailed", { error: outcome.error?.message ?? String(outcome.error) });
      $("find-count").textContent = "";
      this.renderButtons();
      this.fail(text);
      return { query, error: text };
    }
    const { hits, matches, done, total, stopped } = outcome.r;
    this.result = { docId: doc.id, query, hits };
    let said = hits.size ? this.t("findResult", { q: query, n: hits.size, m: matches }) : this.t("findNone", { q: query });
    if (stopped) said = `${this.t("findStopped", { done, total })} ${said}`;
    $("find-count").textContent = said;
    this.changed();
    this.renderButtons();
    this.say(said);
    // The first page that holds it, shown.
    if (hits.size && this.doc() === doc) this.goTo(nextHit(doc.pages, hits, null, 1), false);
    return { query, pages: hits.size, matches, stopped };
  }

  // The next (1) or previous (-1) page holding the text, after the one
  // shown last.
  step(dir) {
    const doc = this.doc();
    const hits = this.hits();
    if (!doc || !hits?.size) return null;
    return this.goTo(nextHit(doc.pages, hits, this.current ?? null, dir), true);
  }

  goTo(key, say) {
    const doc = this.doc();
    if (!doc || key === null) return null;
    this.current = key;
    this.showPage(key);
    const { at, of } = hitPlace(doc.pages, this.hits(), key);
    const p = doc.pages.findIndex((page) => page.key === key) + 1;
    const text = this.t("findHitAt", { p, at, of });
    $("find-count").textContent = text;
    if (say) this.say(text);
    return p - 1;
  }

  // What was found, said in the bar's own live region: the status line
  // speaks for a job while one runs, and a search's result must not wait.
  // Emptied first, so that the same words after a new search are said again.
  say(text) {
    const live = $("find-said");
    live.textContent = "";
    clearTimeout(this.sayTimer);
    this.sayTimer = setTimeout(() => (live.textContent = text), 100);
  }

  renderButtons() {
    const has = Boolean(this.hits()?.size);
    for (const id of ["btn-find-next", "btn-find-prev", "btn-find-select"]) $(id).disabled = !has || this.running;
  }
}
