/*
 * Checks how luoghiDa derives the archive folder, the preferences file and the self-test home from
 * environment variables. The fixture moves into a fresh temporary directory and restores the old
 * current directory afterwards, so relative values resolve under tmp_. Self-test mode puts both
 * locations under a "dati-prova" folder beside the result file: "/tmp/run/result.json" gives
 * "/tmp/run/dati-prova/". QUIBRA_ARCHIVE_DIR and QUIBRA_PREFS_FILE each replace one location.
 * archivioPredefinito holds only when there is neither an archive override nor a self-test home.
 */
#include "app/luoghi.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace quibra {
namespace {

namespace fs = std::filesystem;

class LuoghiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cwd_ = fs::current_path();
    // The process id in the folder name keeps concurrent runs apart.
    tmp_ = fs::temp_directory_path() / ("quibra-luoghi-" + std::to_string(::getpid()));
    fs::create_directories(tmp_);
    fs::current_path(tmp_);
  }
  void TearDown() override {
    fs::current_path(cwd_);
    fs::remove_all(tmp_);
  }
  fs::path cwd_, tmp_;
};

TEST_F(LuoghiTest, EnvironmentCombinations) {
  // The default cases are built from userDataDir, so they hold on any machine. Archive folders
  // always end with a slash.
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
    const Luoghi l = luoghiDa(Ambiente(c.vars));
    EXPECT_EQ(l.selftestHome, c.home);
    EXPECT_EQ(l.archiveDir, c.archivio);
    EXPECT_EQ(l.prefsFile, c.prefs);
    EXPECT_EQ(l.archivioPredefinito, !c.vars.count("QUIBRA_ARCHIVE_DIR") && !c.home);
  }
  // The "rel/arch" case must not have made a folder.
  EXPECT_FALSE(fs::exists(tmp_ / "rel")) << "locations are computed, never created";
}

// The relative value resolves when luoghiDa is called, not when the Ambiente is built. After
// moving into sub, "a" gives tmp_/sub/a/.
TEST_F(LuoghiTest, RelativeOverrideFollowsCurrentDirectoryWhenComputed) {
  const Ambiente env(std::map<std::string, std::string>{{"QUIBRA_ARCHIVE_DIR", "a"}});
  fs::create_directories(tmp_ / "sub");
  fs::current_path(tmp_ / "sub");
  EXPECT_EQ(luoghiDa(env).archiveDir, tmp_ / "sub/a/");
}

}  // namespace
}  // namespace quibra
