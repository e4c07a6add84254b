// Closing the window while the page is busy: the runner answers the question.
window.__quibraOccupato = true;
await window.pywebview.api.selftest_log("busy-close");
