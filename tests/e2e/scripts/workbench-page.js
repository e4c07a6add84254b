// Put in front of each workbench page script (workbench_script in lib.sh):
// the page's api, the failed checks, and the workbench's test hook once the
// page is ready. main.js may run after the load has finished, so the hook is
// waited for as the host does.
const api = window.pywebview.api;
const errors = [];
const check = (cond, what) => {
  if (!cond) errors.push(what);
};
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const $ = (id) => document.getElementById(id);

for (let i = 0; i < 200 && !window.quibraApp; i++) await sleep(50);
if (!window.quibraApp) throw new Error("window.quibraApp never appeared");
const app = window.quibraApp;
await app.ready();
