// The workbench's tools beyond the toolbar's edits: the merge, split,
// properties, interleave, crop and image export dialogs and the find bar,
// each made with what it needs of the page's parts (made in main.js), and
// the toolbar's Tools menu that holds most of them. A new tool is made here
// too.

import { MergeDialog } from "./merge.js";
import { SplitDialog } from "./split.js";
import { PropertiesDialog } from "./properties.js";
import { InterleaveDialog } from "./interleave.js";
import { FindBar } from "./find.js";
import { CropDialog } from "./crop.js";
import { ExportDialog } from "./imagexport.js";
import { MenuButton } from "./menu.js";
import { $ } from "./dom.js";

export function makeTools({ wb, state, engine, text, status, view, commands, pageView }) {
  const selectedKeys = () => commands.selectedKeys();
  return {
    merge: new MergeDialog({ state, text, status, merge: (ids) => commands.mergeDocs(ids) }),
    split: new SplitDialog({
      wb,
      text,
      selectedKeys,
      split: (options, where) => commands.splitDoc(options, where),
      outline: (src) => engine.outline(src),
    }),
    properties: new PropertiesDialog({ wb, text, status, view, meta: (src) => engine.meta(src) }),
    interleave: new InterleaveDialog({ wb, state, text, status, interleave: (f, b, r) => commands.interleaveDocs(f, b, r) }),
    findBar: new FindBar({
      doc: () => wb.current(),
      engine,
      text,
      show: (key) => view.reveal(key),
      changed: () => view.render(),
      fail: (said) => status.message("error", said),
      select: (keys) => commands.setSelection(keys),
    }),
    crop: new CropDialog({
      wb,
      keys: selectedKeys,
      text,
      cropped: (r) => {
        view.render();
        pageView.refresh();
        if (r.changed) status.announce(text("croppedPages", { n: r.changed }));
      },
      trim: (keys) => commands.trimKeys(keys).then(() => pageView.refresh()),
    }),
    menu: new MenuButton($("btn-tools"), $("tools-menu")),
    exporting: new ExportDialog({ state, text, selectedKeys, exportImages: (keys, dpi, where) => commands.exportImages(keys, dpi, where) }),
  };
}
