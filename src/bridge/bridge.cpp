/*
 * Dispatches a page message to a Bridge command by its name. elenco holds the name-to-member list
 * and tabella indexes it once for lookup. ricevi decodes the body and runs the matching member,
 * else asks altri(). It settles the reply at most once, and turns thrown exceptions into error
 * replies.
 */
#include "bridge/bridge.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <memory>
#include <new>

#include "bridge/comandi_selftest.h"

namespace quibra {

// The one list of page commands, in the order the page script defines them.
const std::vector<std::pair<std::string_view, Bridge::Comando>>& Bridge::elenco() {
  static const std::vector<std::pair<std::string_view, Comando>> e = {
      {"save_begin", &Bridge::saveBegin},
      {"save_chunk", &Bridge::saveChunk},
      {"save_finish", &Bridge::saveFinish},
      {"save_abort", &Bridge::saveAbort},
      {"archive_info", &Bridge::archiveInfo},
      {"archive_begin", &Bridge::saveBegin},
      {"archive_finish", &Bridge::archiveFinish},
      {"archive_list", &Bridge::archiveList},
      {"archive_read", &Bridge::archiveRead},
      {"archive_delete", &Bridge::archiveDelete},
      {"archive_reveal", &Bridge::archiveReveal},
      {"prefs_load", &Bridge::prefsLoad},
      {"prefs_save", &Bridge::prefsSave},
      {"prefs_merge", &Bridge::prefsMerge},
      {"open_url", &Bridge::openUrl},
  };
  return e;
}

const std::unordered_map<std::string_view, Bridge::Comando>& Bridge::tabella() {
  // Built from elenco on first use. archive_begin and save_begin map to the same member.
  static const std::unordered_map<std::string_view, Comando> t(elenco().begin(), elenco().end());
  return t;
}

std::vector<std::string_view> Bridge::nomiComandi() {
  std::vector<std::string_view> nomi;
  for (const auto& [nome, _] : elenco()) nomi.push_back(nome);
  return nomi;
}

AltriComandi& Bridge::altri() {
  static ComandiSelftestSpenti spenti;
  // Without altri_ set, every call falls back to one shared static ComandiSelftestSpenti.
  return altri_ ? *altri_ : spenti;
}

void Bridge::ricevi(const Messaggio& body, Rispondi reply) {
  // Whatever a command or a desktop callback does, the page's promise is
  // settled once: later calls are dropped.
  auto fatto = std::make_shared<bool>(false);
  // The flag is shared, so every copy of una handed to a command or callback sees the same
  // settlement.
  Rispondi una = [fatto, reply = std::move(reply)](Risposta r) {
    if (*fatto) return;
    *fatto = true;
    reply(std::move(r));
  };

  auto corpo = leggiCorpo(body);
  if (!corpo) return una(Risposta::conErrore("bad message"));
  auto it = tabella().find(corpo->name);
  // A command that throws after it has replied gets no second reply, because una drops it.
  try {
    if (it != tabella().end())
      (this->*(it->second))(corpo->args, una);
    else if (!altri().esegui(corpo->name, corpo->args, una))
      una(Risposta::conErrore("unknown"));
  } catch (const std::bad_alloc&) {
    // bad_alloc is caught before std::exception, which it also is, and is reported as the ENOMEM
    // message text.
    una(Risposta::conErrore(std::strerror(ENOMEM)));
  } catch (const std::exception& e) {
    una(Risposta::conErrore(e.what()));
  }
}

}  // namespace quibra
