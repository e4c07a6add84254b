#include "bridge/script_pagina.h"

#include "bridge/bridge.h"
#include "bridge/messaggio.h"

namespace quibra {

std::string paginaScript(const std::vector<std::string_view>& comandi) {
  std::string nomi;
  for (auto n : comandi) {
    if (!nomi.empty()) nomi += ", ";
    nomi += '"';
    nomi += n;
    nomi += '"';
  }
  // Each call posts its body { name, args } as JSON text, so that WebKit
  // carries one string rather than converting the body value by value.
  return std::string(R"JS((() => {
  const serializza = )JS") +
         serializzatoreCorpoJS() + ";\n  const chiave = \"" + kChiaveCorpoJson +
         "\";\n  const limite = " + std::to_string(kMaxCorpoJson) + ";\n" + R"JS(
  const call = (name, ...args) =>
    window.webkit.messageHandlers.quibra.postMessage({ [chiave]: serializza({ name, args }, limite) });
  const api = {};
  for (const n of [)JS" +
         nomi + R"JS(]) {
    api[n] = (...a) => call(n, ...a);
  }
  window.pywebview = { api };
  window.__QUIBRA_NATIVE__ = "mac";
})();
)JS";
}

std::string paginaScript() { return paginaScript(Bridge::nomiComandi()); }

}  // namespace quibra
