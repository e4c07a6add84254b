// The interleave dialog: which open document holds the fronts, which the
// backs, and whether the backs came out last page first.

import { $ } from "./dom.js";

export class InterleaveDialog {
  // interleave(frontsId, backsId, backsReversed): makes the new document.
  constructor({ wb, state, text, status, interleave }) {
    this.wb = wb;
    this.state = state;
    this.t = text;
    this.status = status;
    this.interleave = interleave;
  }

  wire() {
    $("btn-interleave").addEventListener("click", () => this.open());
    $("btn-interleave-cancel").addEventListener("click", () => $("interleave-dialog").close());
    for (const id of ["interleave-fronts", "interleave-backs"]) $(id).addEventListener("change", () => this.check());
    $("btn-interleave-do").addEventListener("click", () => {
      if (!this.check()) return;
      $("interleave-dialog").close();
      this.interleave($("interleave-fronts").value, $("interleave-backs").value, $("interleave-reversed").checked);
    });
  }

  open() {
    const { state, t } = this;
    if (state.docs.length < 2) {
      this.status.message("error", t("needTwo"));
      return;
    }
    const options = () =>
      state.docs.map((d) => {
        const o = document.createElement("option");
        o.value = d.id;
        o.textContent = `${d.name} (${t("pages", { n: d.pages.length })})`;
        return o;
      });
    $("interleave-fronts").replaceChildren(...options());
    $("interleave-backs").replaceChildren(...options());
    const fronts = this.wb.current() ?? state.docs[0];
    $("interleave-fronts").value = fronts.id;
    $("interleave-backs").value = state.docs.find((d) => d !== fronts).id;
    $("interleave-reversed").checked = true;
    this.check();
    $("interleave-dialog").showModal();
    $("interleave-fronts").focus();
  }

  // Two different documents chosen; says so otherwise.
  check() {
    const same = $("interleave-fronts").value === $("interleave-backs").value;
    $("interleave-error").hidden = !same;
    $("interleave-backs").setAttribute("aria-invalid", String(same));
    return !same;
  }
}
