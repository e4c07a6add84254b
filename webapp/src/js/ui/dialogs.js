// The page's two questions: confirm, and a document's password.

import { $ } from "./dom.js";

export class Dialogs {
  // text(key, vars): the page's texts.
  constructor({ text }) {
    this.t = text;
  }

  wire() {
    $("btn-confirm-yes").addEventListener("click", () => $("confirm-dialog").close("yes"));
    $("btn-confirm-no").addEventListener("click", () => $("confirm-dialog").close("no"));
  }

  // Resolves to true when the user says yes; the focus starts on no.
  confirm(title, text, yesLabel) {
    const dlg = $("confirm-dialog");
    $("confirm-title").textContent = title;
    $("confirm-text").textContent = text;
    $("confirm-text").hidden = !text;
    $("btn-confirm-yes").textContent = yesLabel ?? this.t("continue");
    return new Promise((resolve) => {
      dlg.returnValue = "";
      dlg.addEventListener("close", () => resolve(dlg.returnValue === "yes"), { once: true });
      dlg.showModal();
      $("btn-confirm-no").focus();
    });
  }

  // Asks for a document's password; resolves to it, or null when the user
  // gives up. `wrong` says the last one did not open the document.
  password(name, wrong) {
    const dlg = $("password-dialog");
    const input = $("password-input");
    $("password-text").textContent = this.t("passwordText", { name });
    $("password-error").hidden = !wrong;
    input.value = "";
    input.setAttribute("aria-invalid", String(wrong));
    return new Promise((resolve) => {
      const done = (value) => {
        dlg.removeEventListener("close", onClose);
        $("password-form").removeEventListener("submit", onSubmit);
        $("btn-password-cancel").removeEventListener("click", onCancel);
        input.value = "";
        resolve(value);
      };
      const onSubmit = (e) => {
        e.preventDefault();
        const value = input.value;
        dlg.close();
        done(value);
      };
      const onCancel = () => {
        dlg.close();
        done(null);
      };
      // Escape closes the dialog: the same as Cancel.
      const onClose = () => done(null);
      dlg.addEventListener("close", onClose);
      $("password-form").addEventListener("submit", onSubmit);
      $("btn-password-cancel").addEventListener("click", onCancel);
      dlg.showModal();
      input.focus();
    });
  }
}
