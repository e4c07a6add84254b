#pragma once
// The page script installed at document start: window.pywebview.api with one
// function per bridge command, each posting its body as JSON text.
#include <string>
#include <string_view>
#include <vector>

#include "app/modo_selftest.h"

namespace quibra {

// The commands the page script defines in this mode: the page's own, and in
// self-test mode the self-test's after them (the shell adds their table to
// the bridge then).
std::vector<std::string_view> comandiDellaPagina(const ModoSelftest& modo);

// Over the given command names.
std::string paginaScript(const std::vector<std::string_view>& comandi);
// Over comandiDellaPagina(modo).
std::string paginaScript(const ModoSelftest& modo);

// JavaScript expression whose value is a function (body, limite) giving the
// body's JSON text, or null when it would be longer than `limite`, would hold
// more than kMaxValoriCorpo values, or cannot be written. It keeps the
// readings of values that JSON text would change: undefined (also as a
// member) and BigInt as null, the infinities as the largest numbers, so that
// an integer argument reads as before. A typed array, whose elements no
// command reads, becomes an empty object.
const std::string& serializzatoreCorpoJS();

}  // namespace quibra
