#include "bridge/script_pagina.h"

#include "bridge/bridge.h"
#include "bridge/comandi_selftest.h"
#include "bridge/messaggio.h"

namespace quibra {

const std::string& serializzatoreCorpoJS() {
  // What it uses is taken when the page script starts, before any script of
  // the page could replace it. The length counted is a lower bound of the
  // text's, and every value the replacer sees is one of the body's, so an
  // array too long for either bound is refused before any of its elements
  // is visited.
  static const std::string js = R"JS((() => {
  const stringify = JSON.stringify;
  const isArray = Array.isArray;
  const isView = ArrayBuffer.isView;
  const massimo = Number.MAX_VALUE;
  const budget = )JS" + std::to_string(kMaxValoriCorpo) +
                                R"JS(;
  return (body, limite) => {
    const oltre = {};
    let lunghezza = 0;
    let valori = 0;
    function misura(k, v) {
      if (++valori > budget) throw oltre;
      lunghezza += isArray(this) ? 1 : k.length + 3;
      switch (typeof v) {
        case "undefined":
        case "bigint":
          v = null;
          lunghezza += 4;
          break;
        case "number":
          if (v === Infinity) v = massimo;
          else if (v === -Infinity) v = -massimo;
          lunghezza += 1;
          break;
        case "string":
          lunghezza += v.length + 2;
          break;
        case "object":
          lunghezza += 2;
          if (isArray(v) && (lunghezza + v.length > limite || valori + v.length > budget)) throw oltre;
          // No command reads inside a typed array: it goes as an empty
          // object instead of one member per element.
          if (v !== null && isView(v)) v = {};
          break;
        default:
          lunghezza += 4;
      }
      if (lunghezza > limite) throw oltre;
      return v;
    }
    try {
      const testo = stringify(body, misura);
      return typeof testo === "string" && testo.length <= limite ? testo : null;
    } catch (e) {
      return null;
    }
  };
})())JS";
  return js;
}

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

std::vector<std::string_view> comandiDellaPagina() {
  // The self-test's names in every mode: outside it they do nothing.
  auto nomi = Bridge::nomiComandi();
  for (auto n : ComandiSelftest::nomiComandi()) nomi.push_back(n);
  return nomi;
}

std::string paginaScript() { return paginaScript(comandiDellaPagina()); }

}  // namespace quibra
