// The "_headers" entry, read once at start-up for the Content-Security-Policy
// header of every response.
//
// Asserted: the value never holds a carriage return or a line feed (it goes
// into a header line as it is); it is the default exactly when no line of a
// UTF-8 entry, trimmed, begins with the prefix; otherwise it is valid UTF-8,
// the rest of the first such line trimmed, carriage returns left out.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/utf8.h"
#include "server/pagina.h"

using namespace quibra;

namespace {
constexpr std::string_view kPrefisso = "Content-Security-Policy:";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view testo(reinterpret_cast<const char*>(data), size);
  const std::string csp = cspDa(Bytes(data, data + size));
  if (csp.find_first_of("\r\n") != std::string::npos) std::abort();
  // The first line that declares a policy, if any.
  std::string_view riga;
  bool trovata = false;
  if (utf8Valido(testo)) {
    std::size_t start = 0;
    while (!trovata && start < testo.size()) {
      std::size_t nl = testo.find('\n', start);
      if (nl == std::string_view::npos) nl = testo.size();
      std::string_view r = testo.substr(start, nl - start);
      if (r.ends_with('\r')) r.remove_suffix(1);
      r = tagliaSpazi(r);
      if (r.starts_with(kPrefisso)) riga = r, trovata = true;
      start = nl + 1;
    }
  }
  if (!trovata) {
    if (csp != kDefaultCSP) std::abort();
    return 0;
  }
  if (!utf8Valido(csp)) std::abort();
  std::string atteso(tagliaSpazi(riga.substr(kPrefisso.size())));
  std::erase(atteso, '\r');
  if (csp != atteso) std::abort();
  return 0;
}
