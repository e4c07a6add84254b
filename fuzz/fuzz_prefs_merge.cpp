// prefs_merge, end to end through the bridge: the input is the stored
// preferences file and the page's change object, split at the first NUL
// byte. The stored text is written to the preferences file, the changes are
// sent, and the file is read back.
//
// Asserted: changes that are not a JSON object are refused with "json" and
// leave the file as it was; after a merge the file is JSON (strict, UTF-8)
// whose top level is an object holding every string change, none of the keys
// set to null, and every other member of the stored object (when it was one)
// unchanged; the text is the ordered form of itself (read and written again,
// the same bytes).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <string_view>

#include "app/luoghi.h"
#include "banco_bridge.h"
#include "base/json_ordinato.h"

using namespace quibra;
using json = nlohmann::json;
namespace fs = std::filesystem;

namespace {
// nlohmann refuses a number beyond a double's range (1e400), which the
// preferences keep as written: the oracle cannot judge such an input.
bool oltreIlDouble(std::string_view t) {
  try {
    (void)json::parse(t.begin(), t.end());
  } catch (const json::out_of_range&) {
    return true;
  } catch (const json::exception&) {
  }
  return false;
}

std::string leggi(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const auto nul = in.find('\0');
  if (nul == std::string_view::npos) return 0;
  const std::string_view salvato = in.substr(0, nul), modifiche = in.substr(nul + 1);
  if (oltreIlDouble(salvato) || oltreIlDouble(modifiche)) return 0;

  fuzz::radice();
  fuzz::pulisci();
  const fs::path file = fuzz::impostazioni().luoghi.prefsFile;
  std::ofstream(file, std::ios::binary) << salvato;

  fuzz::Banco banco;
  auto rs = banco.invia(Valore::oggetto({{"name", "prefs_merge"}, {"args", Valore::Lista{modifiche}}}));
  if (rs.size() != 1) std::abort();
  const std::string dopo = leggi(file);

  const json m = json::parse(modifiche.begin(), modifiche.end(), nullptr, false);
  if (!m.is_object()) {
    if (!rs[0].eErrore() || rs[0].testo() != "json" || dopo != salvato) std::abort();
    return 0;
  }
  if (rs[0].eErrore()) {
    // Only nesting deeper than the ordered reader takes is refused besides.
    if (rs[0].testo() != "json" || dopo != salvato || leggiJson(modifiche)) std::abort();
    return 0;
  }
  if (rs[0].tipo() != Risposta::Tipo::Vero) std::abort();

  const json j = json::parse(dopo, nullptr, false);
  if (!j.is_object()) std::abort();
  for (auto& [k, v] : m.items()) {
    if (v.is_string() && (!j.contains(k) || j.at(k) != v)) std::abort();
    if (v.is_null() && j.contains(k)) std::abort();
  }
  const json s = json::parse(salvato.begin(), salvato.end(), nullptr, false);
  if (s.is_object() && leggiJson(salvato)) {
    for (auto& [k, v] : s.items()) {
      if (m.contains(k) && (m.at(k).is_string() || m.at(k).is_null())) continue;
      if (!j.contains(k) || j.at(k) != v) std::abort();
    }
  }
  auto rilettura = leggiJson(dopo);
  if (!rilettura || scriviJson(*rilettura) != dopo) std::abort();
  return 0;
}
