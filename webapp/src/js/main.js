// The workbench: open PDFs, arrange their pages, merge and extract, then
// save, download or keep the result in the host's archive. This module
// makes the page's parts and hands each the others it needs; what each
// does is in its own module (ui/ the views and commands, model/ the
// documents and jobs, engine/ PDFium in its worker, host/ the host).

import { pickLang, makeT } from "./base/i18n.js";
import * as host from "./host/host.js";
import { engine, ThumbnailRenderer } from "./engine/engine.js";
import { Workbench } from "./model/doc.js";
import { Jobs } from "./model/jobs.js";
import { installTestHook, withTimeout } from "./host/testhook.js";
import { $, applyTexts, hideHostOnly } from "./ui/dom.js";
import { pageState } from "./ui/state.js";
import { StatusLine, jobsView } from "./ui/status.js";
import { Dialogs } from "./ui/dialogs.js";
import { PageCards } from "./ui/cards.js";
import { PageView } from "./ui/pageview.js";
import { DocList } from "./ui/doclist.js";
import { Controls } from "./ui/controls.js";
import { Workspace } from "./ui/workspace.js";
import { Files } from "./ui/files.js";
import { Commands } from "./ui/commands.js";
import { ArchivePanel } from "./ui/archive.js";
import { Settings } from "./ui/settings.js";
import { makeTools } from "./ui/tools.js";
import { wireDrop } from "./ui/drop.js";
import { keepOneRow } from "./ui/fit.js";

// ---- Page contract: defined before anything can fail ----

window.__quibraOccupato = false;
let markReady;
const ready = new Promise((resolve) => (markReady = resolve));
// The host hands a large batch over in several calls, `more` set on all but
// the last; the batch is reported once, at its end. When each call came is
// noted for the test hook: a first screen is timed from there.
const arrivals = [];
window.quibraOpen = async (list, more = false) => {
  if (arrivals.length < 100) arrivals.push(performance.now());
  await ready;
  return files.openEncoded(list, more === true);
};

// ---- The parts ----

// The documents and their edits live in the Workbench alone; `state` reads
// them through it and holds the page's own settings.
const wb = new Workbench();
const state = pageState(wb);
let t = makeT("en");
const text = (key, vars) => t(key, vars);
const errorText = (e) => host.errorText(e) || t("unknownError");

const thumbs = new ThumbnailRenderer(150);
const status = new StatusLine(state);
const dialogs = new Dialogs({ text });
const cards = new PageCards({ grid: () => $("pages"), thumbs, state, text, hits: () => tools.findBar.hits() });
const pageView = new PageView({
  doc: () => wb.current(),
  state,
  cards,
  text,
  fail: (e) => status.message("error", errorText(e)),
  drawnSize: (page) => wb.drawnSize(page),
  crop: (key, margins) => commands.cropKeys(new Set([key]), margins),
  margins: (key) => tools.crop.open(new Set([key])),
});
const docList = new DocList({ state, text, show: (id) => commands.showDoc(id), close: (id) => files.closeDoc(id) });
const controls = new Controls({ wb, state, cards, text, rendered: () => tools.findBar.renderButtons() });
const view = new Workspace({ wb, state, cards, docList, controls, text });

const onBusy = (on) => (window.__quibraOccupato = on);
const jobs = new Jobs({ wb, engine, host, ui: jobsView({ state, status, controls, text, errorText, onBusy }) });

const ask = (name, wrong) => dialogs.password(name, wrong);
const busy = () => jobs.busy;
const files = new Files({ wb, state, engine, thumbs, cards, view, controls, status, ask, busy, text, errorText });
const commands = new Commands({ wb, text, status, view, jobs, archived: () => archive.changed() });
const confirmDialog = (title, said, yes) => dialogs.confirm(title, said, yes);
const openBatch = (items) => files.openBatch(items);
const archive = new ArchivePanel({ state, host, text, status, errorText, confirm: confirmDialog, openBatch });
const settings = new Settings({ state, host, text, status, errorText, confirm: confirmDialog });
const tools = makeTools({ wb, state, engine, text, status, view, commands, pageView });

function wire() {
  for (const part of [files, settings, dialogs, archive, status, pageView, ...Object.values(tools)]) part.wire();
  commands.wire({ pickFiles: () => files.pick(), find: tools.findBar });
  view.wire(commands, (key) => pageView.open(key));
  wireDrop({ state, open: (list) => files.openFileList(list) });
  keepOneRow($("page-toolbar"), ["fit-1", "fit-2"]);
  keepOneRow($("doc-head"), ["fit-1"]);
}

installTestHook({ ready, arrivals, engine, state, wb, jobs, host, thumbs, t: text, files, commands, archive, settings, pageView, ...tools });

// ---- Start ----

async function boot() {
  // The engine loads and compiles its WebAssembly meanwhile, so that a file
  // given at launch waits for it as little as can be.
  engine.start();
  state.native = host.isNative();
  document.documentElement.classList.toggle("native", state.native);
  const prefs = await withTimeout(host.loadPrefs(), 3000, {});
  const langs = navigator.languages?.length ? navigator.languages : [navigator.language];
  state.lang = pickLang(prefs["quibra-lang"], langs);
  state.theme = ["light", "dark"].includes(prefs["quibra-theme"]) ? prefs["quibra-theme"] : "system";
  t = makeT(state.lang);
  settings.applyTheme();
  applyTexts(state.lang, t);
  hideHostOnly(state.native);
  wire();
  view.renderAll();
  archive.render();
}

// The page must never stay invisible, whatever happens at start.
const reveal = setTimeout(() => document.documentElement.classList.remove("booting"), 4000);
boot()
  .catch((e) => {
    console.error(e);
    status.message("error", errorText(e));
  })
  .finally(() => {
    clearTimeout(reveal);
    document.documentElement.classList.remove("booting");
    markReady();
    // The engine ready and no file handed over: the document view's first
    // layout is done now, while nothing waits for it (Workspace.warm). A
    // file given at launch is not kept waiting by it.
    engine
      .ready()
      .then(() => setTimeout(() => !arrivals.length && !files.opening.size && !wb.docs.length && view.warm(), 0))
      .catch(() => {});
  });
