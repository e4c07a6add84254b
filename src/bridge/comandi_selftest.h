#pragma once
// The self-test's commands (selftest_done, selftest_log, selftest_snapshot,
// selftest_input): a table of their own, which the shell adds to the bridge
// only in self-test mode. Outside it the page's api names them all the same
// (a page is written once for both modes) and the bridge answers them with
// ComandiSelftestSpenti, which does nothing.
#include <filesystem>
#include <string_view>
#include <utility>
#include <vector>

#include "bridge/bridge.h"
#include "bridge/desktop_selftest.h"

namespace quibra {

class ComandiSelftest : public AltriComandi {
 public:
  // `risultato` is the run's result file; the log and the screenshots go
  // beside it. The desktop must outlive the commands.
  ComandiSelftest(DesktopSelftest& desktop, std::filesystem::path risultato)
      : desktop_(desktop), risultato_(std::move(risultato)) {}
  ComandiSelftest(const ComandiSelftest&) = delete;
  ComandiSelftest& operator=(const ComandiSelftest&) = delete;

  [[nodiscard]] bool esegui(std::string_view nome, const Argomenti& a, Rispondi& r) override;

  // Their names, in the order the page script defines them after the page's own.
  static std::vector<std::string_view> nomiComandi();

 private:
  using Comando = void (ComandiSelftest::*)(const Argomenti&, Rispondi&);
  static const std::vector<std::pair<std::string_view, Comando>>& elenco();

  void done(const Argomenti& a, Rispondi& r);
  void log(const Argomenti& a, Rispondi& r);
  void snapshot(const Argomenti& a, Rispondi& r);
  void input(const Argomenti& a, Rispondi& r);

  DesktopSelftest& desktop_;
  const std::filesystem::path risultato_;
};

// The self-test's commands outside self-test mode: the log and the verdict
// are taken and dropped (true), a screenshot or input is refused ("no").
class ComandiSelftestSpenti : public AltriComandi {
 public:
  [[nodiscard]] bool esegui(std::string_view nome, const Argomenti& a, Rispondi& r) override;
};

}  // namespace quibra
