#pragma once
// What the bridge fuzz targets share: a scratch tree in memory (tmpfs when
// there is one) standing in for the home and the self-test folder, so that
// commands write only there; a bridge in self-test mode over the shared fake
// desktops, answering at once; and a way to send one body and collect its
// replies.
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/ambiente.h"
#include "app/luoghi.h"
#include "bridge/bridge.h"
#include "bridge/comandi_selftest.h"
#include "desktop_finto.h"
#include "desktop_selftest_finto.h"

namespace quibra::fuzz {

namespace fs = std::filesystem;

// Trees of earlier runs whose process is gone: libFuzzer ends without
// running exit handlers, so each run clears what the ones before it left.
inline void togliAlberiOrfani(const fs::path& base) {
  std::error_code ec;
  for (auto& e : fs::directory_iterator(base, ec)) {
    const std::string n = e.path().filename().string();
    if (!n.starts_with("quibra-fuzz-")) continue;
    const long pid = std::strtol(n.c_str() + n.rfind('-') + 1, nullptr, 10);
    if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) fs::remove_all(e.path(), ec);
  }
}

// Creates the scratch tree once and points HOME, the XDG folders and the
// self-test switch into it (before GLib reads them). The self-test home is
// radice()/dati-prova/.
inline const fs::path& radice() {
  static const fs::path r = [] {
    std::error_code ec;
    const fs::path base = fs::is_directory("/dev/shm", ec) ? "/dev/shm" : "/tmp";
    togliAlberiOrfani(base);
    fs::path p = base / ("quibra-fuzz-" + std::to_string(::getpid()));
    fs::remove_all(p, ec);
    for (const char* d : {"home", "data", "config", "dati-prova"}) fs::create_directories(p / d);
    ::setenv("HOME", (p / "home").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (p / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (p / "config").c_str(), 1);
    return p;
  }();
  return r;
}

inline fs::path risultato() { return radice() / "risultato.json"; }

// The bridge's settings as start-up makes them for a self-test run whose
// result file lies in the scratch tree.
inline ImpostazioniBridge impostazioni() {
  const Ambiente env(std::map<std::string, std::string>{{"QUIBRA_SELFTEST", risultato().string()}});
  return ImpostazioniBridge{luoghiDa(env), "https://quibra.app", [] { return std::string("en"); }};
}

// The bridge of a self-test run, with the self-test's commands added as the
// shell adds them, over the shared stand-ins answering everything at once: a
// save panel is cancelled, a snapshot is a PNG signature, input is played.
struct Banco {
  Banco() {
    desktop.rispostaPannello = std::optional<fs::path>();
    selftest.istantanea = DesktopSelftest::Png{0x89, 'P', 'N', 'G'};
    bridge.aggiungiComandi(comandi);
  }
  Banco(const Banco&) = delete;
  Banco& operator=(const Banco&) = delete;

  // Sends one body; returns every reply it got, after the desktop's
  // deferred work has run.
  std::vector<Risposta> invia(const Messaggio& m) {
    auto rs = std::make_shared<std::vector<Risposta>>();
    bridge.ricevi(m, [rs](Risposta r) { rs->push_back(std::move(r)); });
    desktop.eseguiTuttoDopo();
    return *rs;
  }

  DesktopFinto desktop;
  DesktopSelftestFinto selftest;
  ComandiSelftest comandi{selftest, risultato()};
  Bridge bridge{desktop, impostazioni()};
};

inline fs::path datiProva() { return radice() / "dati-prova"; }

// Empties what the commands wrote, so that every input starts alike.
inline void pulisci() {
  std::error_code ec;
  for (auto& e : fs::directory_iterator(radice(), ec)) {
    const auto n = e.path().filename().string();
    if (n != "home" && n != "data" && n != "config" && n != "dati-prova") fs::remove_all(e.path(), ec);
  }
  for (auto& e : fs::directory_iterator(datiProva(), ec)) fs::remove_all(e.path(), ec);
}

}  // namespace quibra::fuzz
