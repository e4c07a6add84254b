#pragma once
// Shared test scaffolding: fake desktops, a temporary folder per test, a
// bridge built from a test's own environment as start-up builds it (with the
// self-test's commands in self-test mode), and a way to send a message and
// collect its one reply.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "../base/b64_riferimento.h"
#include "app/ambiente.h"
#include "app/modo_selftest.h"
#include "bridge/bridge.h"
#include "bridge/comandi_selftest.h"
#include "bridge/desktop.h"
#include "bridge/messaggio.h"
#include "bridge/risposta.h"
#include "bridge/script_pagina.h"
#include "bridge/sistema.h"
#include "desktop_finto.h"
#include "desktop_selftest_finto.h"

namespace quibra::test {

namespace fs = std::filesystem;

// The shared stand-in with the real GIO trash (inside the scratch home);
// panels and later() wait for the test.
class FakeDesktop : public DesktopFinto {
 public:
  FakeDesktop() {
    cestino = [](const fs::path& file) { return spostaNelCestino(file); };
  }
};

// The replies a message got so far (it must end up with exactly one).
using Risposte = std::shared_ptr<std::vector<Risposta>>;

inline Valore json(const std::string& testo) { return valoreDaJson(nlohmann::json::parse(testo)); }

inline Messaggio msg(const std::string& name, Valore::Lista args = {}) {
  return Valore::oggetto({{"name", Valore(name)}, {"args", Valore(std::move(args))}});
}

inline Risposte inviaAsync(Bridge& b, const Messaggio& m) {
  auto rs = std::make_shared<std::vector<Risposta>>();
  b.ricevi(m, [rs](Risposta r) { rs->push_back(std::move(r)); });
  return rs;
}

// Sends and expects the one reply before ricevi returns.
inline Risposta invia(Bridge& b, const Messaggio& m) {
  auto rs = inviaAsync(b, m);
  EXPECT_EQ(rs->size(), 1u);
  return rs->empty() ? Risposta::conErrore("<no reply>") : rs->front();
}

inline std::string leggi(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

inline void scrivi(const fs::path& p, const std::string& testo) {
  std::ofstream f(p, std::ios::binary);
  f << testo;
}

inline std::vector<std::string> fileIn(const fs::path& dir) {
  std::vector<std::string> v;
  std::error_code ec;
  for (auto& e : fs::directory_iterator(dir, ec)) v.push_back(e.path().filename().string());
  std::sort(v.begin(), v.end());
  return v;
}

// Runs `corpo` in a child process whose address space is capped 8 MiB above
// what it uses, so that a large allocation fails there and nowhere else.
// Returns the child's exit status: what corpo returned, or 3 when no cap
// could be set; -1, with a failure recorded, when the child ended by a
// signal or never started. Not under AddressSanitizer, which ends the
// process where the allocation would fail.
inline int inFiglioConMemoriaLimitata(const std::function<int()>& corpo) {
  const pid_t pid = ::fork();
  if (pid < 0) {
    ADD_FAILURE() << "fork";
    return -1;
  }
  if (pid == 0) {
    rlimit lim{};
    ::getrlimit(RLIMIT_AS, &lim);
    long kb = 0;
    std::ifstream st("/proc/self/status");
    for (std::string riga; std::getline(st, riga);)
      if (riga.rfind("VmSize:", 0) == 0) kb = std::strtol(riga.c_str() + 7, nullptr, 10);
    lim.rlim_cur = static_cast<rlim_t>(kb + (8 << 10)) * 1024;
    if (kb == 0 || ::setrlimit(RLIMIT_AS, &lim) != 0) ::_exit(3);
    ::_exit(corpo());
  }
  int stato = 0;
  if (::waitpid(pid, &stato, 0) != pid || !WIFEXITED(stato)) {
    ADD_FAILURE() << "the child ended by a signal";
    return -1;
  }
  return WEXITSTATUS(stato);
}

// The bridge under test, built from the test's environment as start-up and
// the shell would build it: in self-test mode with the self-test's commands
// added. Built afresh when the test changes that environment, as a new
// launch would be.
class BridgeDiProva {
 public:
  BridgeDiProva(Desktop& desk, DesktopSelftest& prova, const std::map<std::string, std::string>& env,
                const std::string& siteBase, const std::string& uiLang)
      : desk_(desk), prova_(prova), env_(env), siteBase_(siteBase), uiLang_(uiLang) {}
  Bridge& get() {
    if (!b_ || usato_ != env_ || base_ != siteBase_) {
      usato_ = env_;
      base_ = siteBase_;
      b_.reset();
      comandi_.reset();
      const Ambiente a(env_);
      b_ = std::make_unique<Bridge>(desk_,
                                    ImpostazioniBridge{luoghiDa(a), siteBase_, [this] { return uiLang_; }});
      if (const ModoSelftest modo = modoSelftestDa(a); modo.attivo) {
        comandi_ = std::make_unique<ComandiSelftest>(prova_, modo.risultato);
        b_->aggiungiComandi(*comandi_);
      }
    }
    return *b_;
  }
  operator Bridge&() { return get(); }
  std::size_t salvataggiInCorso() { return get().salvataggiInCorso(); }
  void ricevi(const Messaggio& m, Bridge::Rispondi r) { get().ricevi(m, std::move(r)); }

 private:
  Desktop& desk_;
  DesktopSelftest& prova_;
  const std::map<std::string, std::string>& env_;
  const std::string& siteBase_;
  const std::string& uiLang_;
  std::map<std::string, std::string> usato_;
  std::string base_;
  std::unique_ptr<ComandiSelftest> comandi_;  // outlives the bridge that uses it
  std::unique_ptr<Bridge> b_;
};

class BridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char modello[] = "/tmp/quibra-bridge-XXXXXX";
    ASSERT_NE(::mkdtemp(modello), nullptr);
    dir = modello;
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir, ec);
    fs::remove_all(archivioPredefinito(), ec);
  }
  // The user's own archive (no override, no self-test): inside the scratch home.
  fs::path archivioPredefinito() const { return fs::path(::getenv("XDG_DATA_HOME")) / "Quibra" / "Archivio"; }

  fs::path dir;
  FakeDesktop desk;
  DesktopSelftestFinto prova;
  std::map<std::string, std::string> env;
  std::string siteBase = "https://quibra.app";
  std::string uiLang = "en";
  BridgeDiProva bridge{desk, prova, env, siteBase, uiLang};
};

}  // namespace quibra::test
