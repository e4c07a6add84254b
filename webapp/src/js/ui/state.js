// The page's state. The documents, their pages, selection and history are
// the Workbench's, which alone holds them: here they are read through it.
// The rest is the page's own: language, theme, host, busy, the status
// line's message and the archive panel.

export function pageState(wb) {
  return {
    lang: "en",
    theme: "system",
    native: false,
    get sources() {
      return wb.sources;
    },
    get docs() {
      return wb.docs;
    },
    get currentId() {
      return wb.currentId;
    },
    set currentId(id) {
      wb.currentId = id;
    },
    get focusKey() {
      return wb.focusKey;
    },
    set focusKey(key) {
      wb.focusKey = key;
    },
    busy: false,
    message: { kind: "idle", text: "" },
    archive: { open: false, dir: "", items: [], loading: false },
  };
}
