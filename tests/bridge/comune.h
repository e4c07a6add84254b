#pragma once
// Shared test scaffolding: a fake desktop, a temporary folder per test with
// quibra::env cleared afterwards, and a way to send a message and collect
// its one reply.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/valori.h"
#include "bridge/bridge.h"
#include "bridge/desktop.h"
#include "bridge/messaggio.h"
#include "bridge/risposta.h"
#include "bridge/sistema.h"

namespace quibra::test {

namespace fs = std::filesystem;

class FakeDesktop : public Desktop {
 public:
  struct Pannello {
    std::string nome;
    std::optional<fs::path> cartella;
    std::optional<std::string> tipo;
    Scelta scelta;
  };
  // Set: the panel answers at once with this; unset: it waits in `pannelli`.
  std::optional<std::optional<fs::path>> rispostaPannello;
  std::vector<Pannello> pannelli;
  std::vector<std::string> aperti;
  std::vector<fs::path> cestinati;
  int temi = 0;
  int uscite = 0;
  std::vector<std::function<void()>> dopo;
  bool finestra = true;
  bool web = true;
  std::vector<Istantanea> istantanee;
  std::vector<std::vector<InputEvent>> input;
  std::vector<std::function<void()>> inputFatto;

  void savePanel(const std::string& nome, const std::optional<fs::path>& cartella,
                 const std::optional<std::string>& tipo, Scelta scelta) override {
    if (rispostaPannello) return scelta(*rispostaPannello);
    pannelli.push_back({nome, cartella, tipo, std::move(scelta)});
  }
  void openURI(const std::string& uri) override { aperti.push_back(uri); }
  std::optional<std::string> trash(const fs::path& file) override {
    cestinati.push_back(file);
    return spostaNelCestino(file);  // the real GIO trash, inside the scratch home
  }
  void refreshTheme() override { ++temi; }
  void quit() override { ++uscite; }
  void later(std::function<void()> fn) override { dopo.push_back(std::move(fn)); }
  bool hasWindow() const override { return finestra; }
  bool hasWebView() const override { return web; }
  void snapshot(Istantanea fatto) override { istantanee.push_back(std::move(fatto)); }
  void playInput(std::vector<InputEvent> ev, std::function<void()> fatto) override {
    input.push_back(std::move(ev));
    inputFatto.push_back(std::move(fatto));
  }
  void eseguiDopo() {
    auto d = std::move(dopo);
    dopo.clear();
    for (auto& f : d) f();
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

inline std::string b64(const std::string& s) {
  static const char a[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  for (; i + 3 <= s.size(); i += 3) {
    unsigned v = (unsigned char)s[i] << 16 | (unsigned char)s[i + 1] << 8 | (unsigned char)s[i + 2];
    out += {a[v >> 18], a[(v >> 12) & 63], a[(v >> 6) & 63], a[v & 63]};
  }
  if (s.size() - i == 1) {
    unsigned v = (unsigned char)s[i] << 16;
    out += {a[v >> 18], a[(v >> 12) & 63], '=', '='};
  } else if (s.size() - i == 2) {
    unsigned v = (unsigned char)s[i] << 16 | (unsigned char)s[i + 1] << 8;
    out += {a[v >> 18], a[(v >> 12) & 63], a[(v >> 6) & 63], '='};
  }
  return out;
}

inline std::vector<std::string> fileIn(const fs::path& dir) {
  std::vector<std::string> v;
  std::error_code ec;
  for (auto& e : fs::directory_iterator(dir, ec)) v.push_back(e.path().filename().string());
  std::sort(v.begin(), v.end());
  return v;
}

class BridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char modello[] = "/tmp/quibra-bridge-XXXXXX";
    ASSERT_NE(::mkdtemp(modello), nullptr);
    dir = modello;
    env.clear();
  }
  void TearDown() override {
    env.clear();
    std::error_code ec;
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir, ec);
    fs::remove_all(archivioPredefinito(), ec);
  }
  // The user's own archive (no override, no self-test): inside the scratch home.
  fs::path archivioPredefinito() const { return fs::path(::getenv("XDG_DATA_HOME")) / "Quibra" / "Archivio"; }

  fs::path dir;
  FakeDesktop desk;
  Bridge bridge{desk};
};

}  // namespace quibra::test
