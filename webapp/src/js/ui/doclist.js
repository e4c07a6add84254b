// The side bar's list of open documents: each shown with its page count,
// and closed, by its own buttons.

import { $, icon } from "./dom.js";

export class DocList {
  // show(id), close(id): the commands its buttons give.
  constructor({ state, text, show, close }) {
    this.state = state;
    this.t = text;
    this.show = show;
    this.close = close;
  }

  render() {
    const { state } = this;
    $("doc-list").replaceChildren(...state.docs.map((doc) => this.item(doc)));
    $("doc-list-empty").hidden = state.docs.length > 0;
  }

  // A document's entry: its name and page count, opened and closed by its
  // buttons.
  item(doc) {
    const { state, t } = this;
    const li = document.createElement("li");
    li.dataset.docId = doc.id;
    li.classList.toggle("current", doc.id === state.currentId);
    const open = document.createElement("button");
    open.type = "button";
    open.className = "doc";
    if (doc.id === state.currentId) open.setAttribute("aria-current", "true");
    const title = document.createElement("span");
    title.className = "doc-title";
    title.textContent = doc.name;
    const sub = document.createElement("span");
    sub.className = "doc-sub";
    sub.textContent = t("pages", { n: doc.pages.length });
    open.append(title, sub);
    open.title = doc.name;
    open.addEventListener("click", () => this.show(doc.id));
    const close = document.createElement("button");
    close.type = "button";
    close.className = "close";
    close.setAttribute("aria-label", t("closeDoc", { name: doc.name }));
    close.title = close.getAttribute("aria-label");
    close.append(icon("i-close"));
    close.addEventListener("click", () => this.close(doc.id));
    li.append(open, close);
    return li;
  }

  // After an edit: the names and page counts, the list left as it is.
  renderCounts() {
    for (const li of $("doc-list").children) {
      const doc = this.state.docs.find((d) => d.id === li.dataset.docId);
      if (!doc) continue;
      li.querySelector(".doc-sub").textContent = this.t("pages", { n: doc.pages.length });
      li.querySelector(".doc-title").textContent = doc.name;
    }
  }
}
