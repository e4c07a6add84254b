// The bridge reads the user's folders through GLib, which caches them on
// first use: point HOME and the XDG folders at a scratch tree before any test
// runs, so nothing touches the real home (its trash included).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  char modello[] = "/tmp/quibra-bridge-home-XXXXXX";
  const char* radice = ::mkdtemp(modello);
  if (!radice) return 2;
  fs::path r(radice);
  fs::create_directories(r / "home");
  fs::create_directories(r / "data");
  fs::create_directories(r / "config");
  std::ofstream(r / "config" / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"$HOME/Scaricati\"\n";
  ::setenv("HOME", (r / "home").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (r / "data").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (r / "config").c_str(), 1);

  ::testing::InitGoogleTest(&argc, argv);
  int esito = RUN_ALL_TESTS();
  std::error_code ec;
  fs::remove_all(r, ec);
  return esito;
}
