// Files dropped from the desktop. In a browser they come as File objects;
// inside the host a file manager's drag shows only its text/uri-list, and
// the host takes the drop and opens the files through window.quibraOpen.
// A drag that starts in the page (a link, selected text) is not one.

import { $ } from "./dom.js";

// open(fileList): opens the dropped files.
export function wireDrop({ state, open }) {
  let depth = 0;
  let inPage = false;
  document.addEventListener("dragstart", () => (inPage = true));
  document.addEventListener("dragend", () => (inPage = false));
  const hasFiles = (e) => {
    const types = [...(e.dataTransfer?.types ?? [])];
    return !inPage && (types.includes("Files") || (state.native && types.includes("text/uri-list")));
  };
  window.addEventListener("dragenter", (e) => {
    if (!hasFiles(e)) return;
    depth++;
    $("drop-overlay").hidden = false;
  });
  window.addEventListener("dragleave", (e) => {
    if (!hasFiles(e)) return;
    depth = Math.max(0, depth - 1);
    if (!depth) $("drop-overlay").hidden = true;
  });
  window.addEventListener("dragover", (e) => {
    if (hasFiles(e)) e.preventDefault();
  });
  window.addEventListener("drop", (e) => {
    depth = 0;
    $("drop-overlay").hidden = true;
    if (!hasFiles(e)) return;
    e.preventDefault();
    if (e.dataTransfer.files.length) open(e.dataTransfer.files);
  });
}
