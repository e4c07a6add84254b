// Records what reaches the page so that page test scripts can check it.
const rec = (window.__registro = { clicks: 0, down: [], move: [], up: [], keys: [], opened: [] });
document.getElementById("bottone").addEventListener("click", () => rec.clicks++);
const tela = document.getElementById("tela");
tela.addEventListener("mousedown", (e) => rec.down.push([e.offsetX, e.offsetY]));
tela.addEventListener("mousemove", (e) => { if (e.buttons & 1) rec.move.push([e.offsetX, e.offsetY]); });
tela.addEventListener("mouseup", (e) => rec.up.push([e.offsetX, e.offsetY]));
document.addEventListener("keydown", (e) => rec.keys.push(e.key));
window.quibraOpen = async (files) => { rec.opened.push(files); };
