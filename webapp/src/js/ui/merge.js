// The merge dialog: which open documents, in which order.

import { $, icon } from "./dom.js";

export class MergeDialog {
  // merge(ids): merges these documents, in this order.
  constructor({ state, text, status, merge }) {
    this.state = state;
    this.t = text;
    this.status = status;
    this.merge = merge;
    this.order = []; // [{id, on}]
  }

  wire() {
    $("btn-merge").addEventListener("click", () => this.open());
    $("btn-merge-cancel").addEventListener("click", () => $("merge-dialog").close());
    $("btn-merge-do").addEventListener("click", () => {
      $("merge-dialog").close();
      this.merge(this.order.filter((e) => e.on).map((e) => e.id));
    });
  }

  open() {
    if (this.state.docs.length < 2) {
      this.status.message("error", this.t("needTwo"));
      return;
    }
    this.order = this.state.docs.map((d) => ({ id: d.id, on: true }));
    this.render();
    $("merge-dialog").showModal();
    $("btn-merge-do").focus();
  }

  // focus: [row, "up" | "down"], the move button just used, to keep the
  // keyboard on it as its row moves.
  render(focus) {
    const { t } = this;
    const list = $("merge-list");
    const enough = () => this.order.filter((e) => e.on).length >= 2;
    list.replaceChildren(
      ...this.order.map((entry, i) => {
        const doc = this.state.docs.find((d) => d.id === entry.id);
        const li = document.createElement("li");
        li.dataset.docId = entry.id;
        const label = document.createElement("label");
        const box = document.createElement("input");
        box.type = "checkbox";
        box.checked = entry.on;
        box.addEventListener("change", () => {
          entry.on = box.checked;
          $("btn-merge-do").disabled = !enough();
        });
        const name = document.createElement("span");
        name.textContent = `${doc.name} (${t("pages", { n: doc.pages.length })})`;
        label.append(box, name);
        const up = document.createElement("button");
        up.type = "button";
        up.className = "icon-only";
        up.setAttribute("aria-label", `${t("moveUp")}: ${doc.name}`);
        up.title = t("moveUp");
        up.disabled = i === 0;
        up.append(icon("i-up"));
        up.addEventListener("click", () => this.swap(i, i - 1, "up"));
        const down = document.createElement("button");
        down.type = "button";
        down.className = "icon-only";
        down.setAttribute("aria-label", `${t("moveDown")}: ${doc.name}`);
        down.title = t("moveDown");
        down.disabled = i === this.order.length - 1;
        down.append(icon("i-down"));
        down.addEventListener("click", () => this.swap(i, i + 1, "down"));
        li.append(label, up, down);
        return li;
      }),
    );
    $("btn-merge-do").disabled = !enough();
    if (focus) {
      const [at, dir] = focus;
      const li = list.children[at];
      const buttons = li?.querySelectorAll("button");
      const target = dir === "up" ? buttons?.[0] : buttons?.[1];
      (target && !target.disabled ? target : li?.querySelector("input"))?.focus();
    }
  }

  swap(a, b, dir) {
    const { order } = this;
    if (b < 0 || b >= order.length) return;
    [order[a], order[b]] = [order[b], order[a]];
    this.render([b, dir]);
  }
}
