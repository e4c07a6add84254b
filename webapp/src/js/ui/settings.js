// The settings dialog: language (the page reloads in it, so that the host
// rebuilds its menus), theme, and the site's links.

import { $ } from "./dom.js";
import { LANGS } from "../base/i18n.js";

const THEMES = ["system", "light", "dark"];

export class Settings {
  // confirm(title, text): asks the user; errorText(e): an error for the user.
  constructor({ state, host, text, status, errorText, confirm }) {
    this.state = state;
    this.host = host;
    this.t = text;
    this.status = status;
    this.errorText = errorText;
    this.confirm = confirm;
  }

  wire() {
    const { host, state } = this;
    $("btn-settings").addEventListener("click", () => {
      this.sync();
      $("settings-dialog").showModal();
    });
    $("btn-settings-close").addEventListener("click", () => $("settings-dialog").close());
    $("set-lang").addEventListener("change", (e) => this.setLanguage(e.target.value));
    for (const v of THEMES) $(`set-theme-${v}`).addEventListener("change", () => this.setTheme(v));
    $("link-legal").addEventListener("click", () => host.openUrl("legale", state.lang));
    $("link-updates").addEventListener("click", () => host.openUrl("aggiornamenti", state.lang));
    $("link-write").addEventListener("click", () => host.openUrl("scrivici", state.lang));
  }

  applyTheme() {
    const root = document.documentElement;
    if (this.state.theme === "system") delete root.dataset.theme;
    else root.dataset.theme = this.state.theme;
  }

  async setTheme(theme) {
    if (!THEMES.includes(theme)) return false;
    this.state.theme = theme;
    this.applyTheme();
    this.sync();
    try {
      await this.host.mergePrefs({ "quibra-theme": theme === "system" ? null : theme });
      return true;
    } catch (e) {
      this.status.message("error", this.t("prefsFailed", { error: this.errorText(e) }));
      return false;
    }
  }

  async setLanguage(lang, { ask = true } = {}) {
    const { state, t } = this;
    if (!LANGS.includes(lang)) return false;
    if (lang === state.lang) return true;
    if (ask && state.docs.length && !(await this.confirm(t("confirmReloadTitle"), t("confirmReloadText")))) {
      this.sync();
      return false;
    }
    try {
      await this.host.mergePrefs({ "quibra-lang": lang });
    } catch (e) {
      this.sync();
      this.status.message("error", t("prefsFailed", { error: this.errorText(e) }));
      return false;
    }
    // Reloading lets the host rebuild its menus in the new language.
    location.reload();
    return true;
  }

  // The dialog's controls show the settings in force.
  sync() {
    $("set-lang").value = this.state.lang;
    for (const v of THEMES) $(`set-theme-${v}`).checked = this.state.theme === v;
  }
}
