// The archive panel (host only): the files the host keeps, newest first, to
// open or delete; the folder shown and revealed in the file manager.

import { $, icon } from "./dom.js";
import { formatSize, formatDate } from "../model/model.js";

export class ArchivePanel {
  // confirm(title, text, yes): asks the user; openBatch(items): opens files
  // as the Open button does; errorText(e): an error for the user.
  constructor({ state, host, text, status, errorText, confirm, openBatch }) {
    this.state = state;
    this.host = host;
    this.t = text;
    this.status = status;
    this.errorText = errorText;
    this.confirm = confirm;
    this.openBatch = openBatch;
  }

  wire() {
    $("btn-archive").addEventListener("click", () => this.toggle());
    $("btn-archive-close").addEventListener("click", () => this.toggle(false));
    $("btn-archive-refresh").addEventListener("click", () => this.refresh());
    $("btn-archive-reveal").addEventListener("click", () => this.host.archiveReveal().catch(() => {}));
    $("archive-panel").addEventListener("keydown", (e) => {
      if (e.key !== "Escape" || e.defaultPrevented) return;
      e.preventDefault();
      this.toggle(false);
    });
  }

  async refresh() {
    const { state, host } = this;
    if (!state.native) return [];
    state.archive.loading = true;
    this.render();
    try {
      state.archive.dir = await host.archiveInfo();
      const items = await host.archiveList();
      items.sort((a, b) => b.mtime - a.mtime || a.name.localeCompare(b.name));
      state.archive.items = items;
    } catch (e) {
      state.archive.items = [];
      this.status.message("error", this.errorText(e));
    } finally {
      state.archive.loading = false;
      this.render();
    }
    return state.archive.items;
  }

  // After a job put a file in the archive: the open panel shows it.
  async changed() {
    if (this.state.archive.open) await this.refresh();
  }

  // Opens an archived file; resolves to its document's id, or null.
  async open(name) {
    if (!this.state.native) return null;
    this.status.progress(this.t("archiveReading", { name }), null);
    let bytes;
    try {
      bytes = await this.host.archiveRead(name);
    } catch {
      bytes = null;
    } finally {
      this.status.hideProgress();
    }
    if (!bytes) {
      this.status.message("error", this.t("archiveReadFailed", { name }));
      return null;
    }
    const ids = await this.openBatch([{ name, bytes: async () => bytes }]);
    return ids[0] ?? null;
  }

  async remove(name, { ask = true } = {}) {
    const { t, status } = this;
    if (!this.state.native) return false;
    if (ask && !(await this.confirm(t("confirmDelete", { name }), "", t("archiveDelete")))) return false;
    try {
      await this.host.archiveDelete(name);
      status.message("success", t("archiveDeleted", { name }));
      await this.refresh();
      return true;
    } catch (e) {
      status.message("error", t("archiveDeleteFailed", { name, error: this.errorText(e) }));
      await this.refresh();
      return false;
    }
  }

  toggle(open = !this.state.archive.open) {
    if (!this.state.native) return;
    this.state.archive.open = open;
    $("archive-panel").hidden = !open;
    $("btn-archive").setAttribute("aria-expanded", String(open));
    if (open) {
      this.refresh();
      $("btn-archive-refresh").focus();
    } else $("btn-archive").focus();
  }

  render() {
    const { t } = this;
    const a = this.state.archive;
    const lang = this.state.lang;
    $("archive-dir").textContent = a.dir;
    $("archive-status").textContent = a.loading ? t("archiveLoading") : a.items.length ? "" : t("archiveEmpty");
    $("archive-list").replaceChildren(
      ...a.items.map((item) => {
        const li = document.createElement("li");
        li.dataset.name = item.name;
        const name = document.createElement("span");
        name.className = "a-name";
        name.textContent = item.name;
        const meta = document.createElement("span");
        meta.className = "a-meta";
        meta.textContent = `${formatSize(item.size, lang)} · ${formatDate(item.mtime, lang)}`;
        const actions = document.createElement("span");
        actions.className = "a-actions";
        const open = document.createElement("button");
        open.type = "button";
        open.dataset.act = "open";
        open.textContent = t("archiveOpen");
        open.setAttribute("aria-label", t("archiveOpenNamed", { name: item.name }));
        open.addEventListener("click", () => this.open(item.name));
        const del = document.createElement("button");
        del.type = "button";
        del.dataset.act = "delete";
        del.className = "icon-only";
        del.setAttribute("aria-label", t("archiveDeleteNamed", { name: item.name }));
        del.title = t("archiveDelete");
        del.append(icon("i-del"));
        del.addEventListener("click", () => this.remove(item.name));
        actions.append(open, del);
        li.append(name, actions, meta);
        return li;
      }),
    );
  }
}
