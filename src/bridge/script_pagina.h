#pragma once
// The page script installed at document start: window.pywebview.api with one
// function per bridge command, each posting its body as JSON text.
#include <string>
#include <string_view>
#include <vector>

namespace quibra {

// The commands the page script defines: the page's own, then the
// self-test's (in every mode; outside self-test mode they do nothing).
std::vector<std::string_view> comandiDellaPagina();

// Over the given command names.
std::string paginaScript(const std::vector<std::string_view>& comandi);
// Over comandiDellaPagina().
std::string paginaScript();

// JavaScript expression whose value is a function (body, limite) giving the
// body's JSON text, or null when it would be longer than `limite`, would hold
// more than kMaxValoriCorpo values, or cannot be written. It keeps the
// readings of values that JSON text would change: undefined (also as a
// member) and BigInt as null, the infinities as the largest numbers, so that
// an integer argument reads as before. A typed array, whose elements no
// command reads, becomes an empty object.
const std::string& serializzatoreCorpoJS();

}  // namespace quibra
