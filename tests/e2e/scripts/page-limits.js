// What the page may not do: download, go fullscreen, open script dialogs or
// print. Each must return at once and show nothing.
const api = window.pywebview.api;
for (let i = 0; i < 200 && !window.__registro; i++) await new Promise((r) => setTimeout(r, 50));

const a = document.createElement("a");
a.href = URL.createObjectURL(new Blob(["not to be saved"], { type: "application/octet-stream" }));
a.download = "scaricato.bin";
document.body.appendChild(a);
a.click();
// A response the engine cannot show is a download too.
const f = document.createElement("iframe");
f.src = "/scarica.bin";
document.body.appendChild(f);

alert("alert");
const confirmed = confirm("confirm");
const prompted = prompt("prompt", "default");
print();

// Fullscreen needs a user gesture: the button asks for it when clicked.
document.getElementById("bottone").addEventListener("click", () => {
  document.documentElement.requestFullscreen().catch(() => {});
});
await api.selftest_input(JSON.stringify([{ t: "click", x: 60, y: 40 }]));
await new Promise((r) => setTimeout(r, 1500));
await api.selftest_done(JSON.stringify({
  confirmed,
  prompted,
  fullscreen: document.fullscreenElement !== null,
}));
