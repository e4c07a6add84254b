// The status line: the last message (a live region, assertive for errors),
// the progress of a long job, and what an edit did, said for those who do
// not see the cards change.

import { $ } from "./dom.js";

// A bar for work of unknown length shows once the work has lasted this long.
// It moves on every frame, and where the window is composited in software
// each frame costs a good share of a core: most files open before it would
// have been seen, and it took its time from the opening. The text says what
// is going on at once.
export const INDETERMINATE_BAR_AFTER_MS = 800;

export class StatusLine {
  constructor(state) {
    this.state = state;
    this.barTimer = 0;
  }

  wire() {
    $("btn-dismiss").addEventListener("click", () => this.message("idle", ""));
  }

  message(kind, text) {
    this.state.message = { kind, text };
    const status = $("status");
    status.dataset.kind = kind;
    const live = $("status-live");
    live.setAttribute("aria-live", kind === "error" ? "assertive" : "polite");
    live.textContent = text;
    $("btn-dismiss").hidden = !text;
    if (!this.state.busy) this.hideProgress();
  }

  // `fraction` null: work of unknown length.
  progress(text, fraction) {
    const status = $("status");
    status.dataset.kind = "progress";
    $("status-live").setAttribute("aria-live", "polite");
    $("status-live").textContent = text;
    this.state.message = { kind: "progress", text };
    const bar = $("progress");
    if (fraction === null || fraction === undefined) {
      bar.removeAttribute("value");
      // A new text (the next file of a batch) does not start the wait again.
      if (bar.hidden && !this.barTimer)
        this.barTimer = setTimeout(() => {
          this.barTimer = 0;
          bar.hidden = false;
        }, INDETERMINATE_BAR_AFTER_MS);
    } else {
      this.stopBarTimer();
      bar.value = Math.max(0, Math.min(1, fraction));
      bar.hidden = false;
    }
    $("btn-dismiss").hidden = true;
  }

  hideProgress() {
    this.stopBarTimer();
    $("progress").hidden = true;
  }

  stopBarTimer() {
    clearTimeout(this.barTimer);
    this.barTimer = 0;
  }

  // A job's own progress is not interrupted.
  announce(text) {
    if (!this.state.busy) this.message("info", text);
  }
}

// What the jobs (model/jobs.js) show of themselves: their messages and
// progress in the status line; their busy state on the controls, and to
// the host through `onBusy(on)`.
export function jobsView({ state, status, controls, text, errorText, onBusy }) {
  return {
    t: text,
    native: () => state.native,
    errorText,
    message: (kind, said) => status.message(kind, said),
    progress: (said, fraction) => status.progress(said, fraction),
    busy(on) {
      state.busy = on;
      onBusy(on);
      $("btn-cancel-job").hidden = !on;
      if (!on) status.hideProgress();
      controls.render();
    },
  };
}
