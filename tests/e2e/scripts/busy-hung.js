// The page hangs in a long script: it cannot answer whether it is busy.
await window.pywebview.api.selftest_log("hung");
const end = Date.now() + 60000;
while (Date.now() < end) {}
