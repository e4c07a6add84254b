#pragma once
// The bridge: every message from the page's window.pywebview.api lands in
// ricevi(), which runs the named command and answers exactly once.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/luoghi.h"
#include "bridge/desktop.h"
#include "bridge/documento.h"
#include "bridge/messaggio.h"
#include "bridge/risposta.h"

namespace quibra {

// What the commands need to know, fixed at start-up; the interface language
// is asked for when a command needs it, because the shell changes it later.
struct ImpostazioniBridge {
  Luoghi luoghi;
  std::string siteBase;
  std::function<std::string()> uiLang = [] { return std::string("en"); };
};

// Commands beyond the page's own, which the shell adds only when it runs
// them (the self-test's, in self-test mode; without them the bridge answers
// the self-test's names with ones that do nothing). The bridge looks a name
// up here after its own table, and answers for them as for its own: once,
// failures included.
class AltriComandi {
 public:
  using Rispondi = std::function<void(Risposta)>;

  virtual ~AltriComandi() = default;
  // Runs the command named `nome`; false, with nothing run, when none has that name.
  [[nodiscard]] virtual bool esegui(std::string_view nome, const Argomenti& a, Rispondi& r) = 0;
};

class Bridge {
 public:
  using Rispondi = AltriComandi::Rispondi;

  Bridge(Desktop& desktop, ImpostazioniBridge impostazioni)
      : desktop_(desktop), impostazioni_(std::move(impostazioni)) {}
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

  // Runs the command the body names. `reply` is called exactly once: before
  // this returns, or later from a desktop callback (save panel, snapshot,
  // input). Failures never escape; they become the reply.
  void ricevi(const Messaggio& body, Rispondi reply);

  // Adds commands looked up after the page's own; they must outlive the
  // bridge. The page script must list their names too (paginaScript).
  void aggiungiComandi(AltriComandi& altri) { altri_ = &altri; }

  // The page's own command names, in the order the page script defines them.
  static std::vector<std::string_view> nomiComandi();

  // Saves still pending (begun and not yet finished).
  std::size_t salvataggiInCorso() const { return parts.size(); }
  // The page that began the pending saves is gone (a new page load started,
  // or its web process ended): they can never be finished, so they and their
  // bytes go now. A save whose panel is open is no longer pending and is kept.
  void abbandonaSalvataggi() { parts.clear(); }

 private:
  struct PendingSave {
    std::string name;  // already through safeName
    Documento data;
  };

  using Comando = void (Bridge::*)(const Argomenti&, Rispondi&);
  static const std::vector<std::pair<std::string_view, Comando>>& elenco();
  static const std::unordered_map<std::string_view, Comando>& tabella();

  // Chunked save.
  void saveBegin(const Argomenti& a, Rispondi& r);
  void saveChunk(const Argomenti& a, Rispondi& r);
  void saveFinish(const Argomenti& a, Rispondi& r);
  void saveAbort(const Argomenti& a, Rispondi& r);
  // Archive.
  void archiveInfo(const Argomenti& a, Rispondi& r);
  void archiveFinish(const Argomenti& a, Rispondi& r);
  void archiveList(const Argomenti& a, Rispondi& r);
  void archiveRead(const Argomenti& a, Rispondi& r);
  void archiveDelete(const Argomenti& a, Rispondi& r);
  void archiveReveal(const Argomenti& a, Rispondi& r);
  // Preferences.
  void prefsLoad(const Argomenti& a, Rispondi& r);
  void prefsSave(const Argomenti& a, Rispondi& r);
  void prefsMerge(const Argomenti& a, Rispondi& r);
  // External links.
  void openUrl(const Argomenti& a, Rispondi& r);

  const Luoghi& luoghi() const { return impostazioni_.luoghi; }

  Desktop& desktop_;
  const ImpostazioniBridge impostazioni_;
  // The commands added, or else the self-test's that do nothing.
  AltriComandi& altri();
  AltriComandi* altri_ = nullptr;
  std::unordered_map<std::string, PendingSave> parts;
};

}  // namespace quibra
