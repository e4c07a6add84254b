// Page messages, the way they reach the bridge: each line of the input is one
// body as JSON text, parsed, turned into the message value and dispatched to
// a fresh bridge (one per input) in self-test mode, over the fake desktops.
// Every "@id" in a line is first replaced by the last save identifier the bridge
// handed out, so that chunks, finishes and archive reads of a real pending
// save are reached. Only the text-to-value step knows about JSON: pointing it
// at another parser changes leggiValore alone.
//
// Each line is also read by the host's own reader, as the shell reads a
// body's text, with a small budget of values so that inputs reach it: a line
// it refuses reaches the bridge as null, as in the shell, and is answered
// "bad message"; one of JSON that holds more values than the budget is
// always refused.
//
// Asserted: the body model reads as documented (a command name only from an
// object with a string "name"; arguments only from an "args" array; the two
// argument rules); every body gets exactly one reply, "bad message" and
// "unknown" exactly when they apply; replies carry only valid UTF-8; files
// outside the self-test folder survive and are never read back, also through
// a link in the archive folder, which stays; the save
// panel is offered only safe names; only site, mail or archive-folder
// addresses are opened.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>

#include "banco_bridge.h"
#include "base/base64.h"
#include "base/utf8.h"
#include "bridge/messaggio.h"

using namespace quibra;
using json = nlohmann::json;
namespace fs = std::filesystem;

namespace {

const std::set<std::string_view> kComandi = {
    "save_begin",     "archive_begin",  "save_chunk",        "save_finish",   "save_abort",
    "archive_info",   "archive_finish", "archive_list",      "archive_read",  "archive_delete",
    "archive_reveal", "prefs_load",     "prefs_save",        "prefs_merge",   "open_url",
    "selftest_done",  "selftest_log",   "selftest_snapshot", "selftest_input"};

const std::string kSegreto = "quibra fuzz: a file outside the archive folder!!";  // 48 bytes

// Small enough for short inputs to pass it.
constexpr std::size_t kBudgetProva = 24;

std::size_t contaValori(const json& j) {
  std::size_t n = 1;
  if (j.is_structured())
    for (const auto& e : j) n += contaValori(e);
  return n;
}

// The parser under test: JSON text to the message value (nullopt: not JSON).
std::optional<Valore> leggiValore(std::string_view testo, json& j) {
  j = json::parse(testo.begin(), testo.end(), nullptr, false);
  if (j.is_discarded()) return std::nullopt;
  return valoreDaJson(j);
}

// The body model against the JSON it came from.
void verificaModello(const json& j, const std::optional<Corpo>& c) {
  const bool haNome = j.is_object() && !j.empty() && j.contains("name") && j.at("name").is_string();
  if (haNome != c.has_value()) std::abort();
  if (!c) return;
  if (c->name != j.at("name").get_ref<const std::string&>()) std::abort();
  const json* args = j.contains("args") && j.at("args").is_array() ? &j.at("args") : nullptr;
  if (c->args.size() != (args ? args->size() : 0)) std::abort();
  for (std::size_t i = 0; i <= c->args.size(); ++i) {
    const json* e = args && i < args->size() ? &(*args)[i] : nullptr;
    const std::string& t = c->args.testo(i);
    if (e && e->is_string() ? t != e->get_ref<const std::string&>() : !t.empty()) std::abort();
    const std::int64_t n = c->args.intero(i);
    if (!e || !e->is_number()) {
      if (n != 0) std::abort();
      continue;
    }
    const double d = e->get<double>();
    if (std::abs(d) < 9.2e18) {
      if (n != static_cast<std::int64_t>(std::trunc(d))) std::abort();
    } else if ((d > 0) != (n > 0) || std::abs(static_cast<double>(n)) < 9.2e18) {
      std::abort();
    }
  }
}

bool sicuroPerNome(std::string_view n) {
  return !n.empty() && n.find('/') == std::string_view::npos && n.find('\0') == std::string_view::npos &&
         n != "." && n != ".." && utf8Valido(n);
}

void verificaRisposta(const Risposta& r, std::string_view segreto64) {
  auto testoValido = [&](std::string_view s) {
    if (!utf8Valido(s) || s.find(segreto64) != std::string_view::npos) std::abort();
  };
  switch (r.tipo()) {
    case Risposta::Tipo::Errore:
      if (r.testo().empty()) std::abort();
      testoValido(r.testo());
      break;
    case Risposta::Tipo::Testo:
      testoValido(r.testo());
      break;
    case Risposta::Tipo::Oggetto:
      for (auto& [k, v] : r.oggetto()) testoValido(k), testoValido(v);
      break;
    case Risposta::Tipo::Lista:
      for (auto& el : r.lista())
        for (auto& [k, v] : el) {
          testoValido(k);
          if (auto* s = std::get_if<std::string>(&v)) testoValido(*s);
        }
      break;
    default:
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string segreto64 =
      base64Encode(reinterpret_cast<const unsigned char*>(kSegreto.data()), kSegreto.size());
  static const fs::path fuori = [] {
    fs::path p = fuzz::radice() / "home" / "segreto";
    std::ofstream(p, std::ios::binary) << kSegreto;
    return p;
  }();
  fuzz::pulisci();
  const fs::path vicino = fuzz::datiProva() / "segreto";
  std::ofstream(vicino, std::ios::binary) << kSegreto;
  // A link in the archive folder to the file outside: never followed, never removed.
  const fs::path collegamento = fuzz::datiProva() / "archivio" / "link.pdf";
  std::error_code ec;
  fs::create_directories(collegamento.parent_path(), ec);
  fs::create_symlink(fuori, collegamento, ec);

  fuzz::Banco banco;
  std::string id = "-";
  std::string_view resto(reinterpret_cast<const char*>(data), size);
  while (!resto.empty()) {
    auto nl = resto.find('\n');
    std::string riga(resto.substr(0, nl));
    resto.remove_prefix(nl == std::string_view::npos ? resto.size() : nl + 1);
    for (std::size_t p = 0; (p = riga.find("@id", p)) != std::string::npos; p += id.size())
      riga.replace(p, 3, id);

    json j;
    auto v = leggiValore(riga, j);
    auto letto = valoreDaTestoJson(riga, kMaxCorpoJson, kBudgetProva);
    if (v && letto && contaValori(j) > kBudgetProva) std::abort();
    if (!letto) {
      auto risposte = banco.invia(Valore());
      if (risposte.size() != 1 || risposte.front() != Risposta::conErrore("bad message")) std::abort();
    }
    if (!v) continue;
    auto corpo = leggiCorpo(*v);
    verificaModello(j, corpo);

    auto risposte = banco.invia(*v);
    if (risposte.size() != 1) std::abort();
    const Risposta& r = risposte.front();
    verificaRisposta(r, segreto64);
    const bool cattivo = r.eErrore() && r.testo() == "bad message";
    const bool ignoto = r.eErrore() && r.testo() == "unknown";
    if (cattivo != !corpo) std::abort();
    if (corpo && ignoto != !kComandi.contains(corpo->name)) std::abort();
    if (corpo && (corpo->name == "save_begin" || corpo->name == "archive_begin")) {
      if (r.tipo() != Risposta::Tipo::Testo) std::abort();
      id = r.testo();
    }
  }

  for (const auto& n : banco.desktop.proposti)
    if (!sicuroPerNome(n)) std::abort();
  const std::string cartella = "file://" + fuzz::datiProva().string();
  for (const auto& u : banco.desktop.aperti)
    if (!u.starts_with("https://quibra.app/") && !u.starts_with("mailto:") && !u.starts_with(cartella))
      std::abort();
  if (!fs::exists(fuori, ec) || !fs::exists(vicino, ec) || !fs::is_symlink(collegamento, ec)) std::abort();
  return 0;
}
