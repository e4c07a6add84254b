#include "app/luoghi.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/valori.h"

namespace quibra {
namespace {

namespace fs = std::filesystem;

class Luoghi : public ::testing::Test {
 protected:
  void SetUp() override {
    savedEnv_ = env;
    env.clear();
    cwd_ = fs::current_path();
    tmp_ = fs::temp_directory_path() / ("quibra-luoghi-" + std::to_string(::getpid()));
    fs::create_directories(tmp_);
    fs::current_path(tmp_);
  }
  void TearDown() override {
    fs::current_path(cwd_);
    fs::remove_all(tmp_);
    env = savedEnv_;
  }
  std::map<std::string, std::string> savedEnv_;
  fs::path cwd_, tmp_;
};

TEST_F(Luoghi, EnvironmentCombinations) {
  const fs::path data = userDataDir();
  struct Caso {
    std::map<std::string, std::string> vars;
    std::optional<fs::path> home;
    fs::path archivio, prefs;
  };
  const std::vector<Caso> casi = {
      {{}, std::nullopt, data / "Quibra/Archivio/", data / "Quibra/preferenze.json"},
      {{{"QUIBRA_SELFTEST", "/tmp/run/result.json"}},
       fs::path("/tmp/run/dati-prova/"),
       "/tmp/run/dati-prova/archivio/",
       "/tmp/run/dati-prova/preferenze.json"},
      // An override wins over self-test mode, each location on its own.
      {{{"QUIBRA_SELFTEST", "/tmp/run/r.json"}, {"QUIBRA_ARCHIVE_DIR", "/srv/arch"}},
       fs::path("/tmp/run/dati-prova/"),
       "/srv/arch/",
       "/tmp/run/dati-prova/preferenze.json"},
      {{{"QUIBRA_PREFS_FILE", "/etc/p.json"}}, std::nullopt, data / "Quibra/Archivio/", "/etc/p.json"},
      // Relative values resolve against the current directory; "~" is just a name.
      {{{"QUIBRA_ARCHIVE_DIR", "rel/arch"}, {"QUIBRA_PREFS_FILE", "~/p.json"}},
       std::nullopt,
       tmp_ / "rel/arch/",
       tmp_ / "~/p.json"},
      {{{"QUIBRA_SELFTEST", "out.json"}},
       tmp_ / "dati-prova/",
       tmp_ / "dati-prova/archivio/",
       tmp_ / "dati-prova/preferenze.json"},
      // Present with an empty value still switches self-test mode on.
      {{{"QUIBRA_SELFTEST", ""}},
       tmp_ / "dati-prova/",
       tmp_ / "dati-prova/archivio/",
       tmp_ / "dati-prova/preferenze.json"},
  };
  for (const auto& c : casi) {
    env = c.vars;
    EXPECT_EQ(selftestHome(), c.home);
    EXPECT_EQ(archiveDir(), c.archivio);
    EXPECT_EQ(prefsFile(), c.prefs);
  }
  EXPECT_FALSE(fs::exists(tmp_ / "rel")) << "locations are computed, never created";
}

TEST_F(Luoghi, RelativeOverrideFollowsCurrentDirectoryAtCallTime) {
  env = {{"QUIBRA_ARCHIVE_DIR", "a"}};
  fs::create_directories(tmp_ / "sub");
  fs::current_path(tmp_ / "sub");
  EXPECT_EQ(archiveDir(), tmp_ / "sub/a/");
}

}  // namespace
}  // namespace quibra
