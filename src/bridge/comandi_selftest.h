#pragma once
// The self-test's commands (selftest_done, selftest_log, selftest_snapshot,
// selftest_input): a table of their own, which the shell adds to the bridge
// only in self-test mode, so that they exist only while a self-test runs.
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

}  // namespace quibra
