/*
 * Checks that `senzaRenderNode` reports true only when the given device directory holds no
 * render-node entry. An empty directory, a display card alone, a by-path entry or a missing
 * directory all count as none.
 */
#include "shell/pittura.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Caso {
  const char* nome;
  std::vector<const char*> voci;  // entries of the device directory
  bool senza;
};

TEST(Pittura, SoftwareOnlyWhenNoRenderNode) {
  const Caso casi[] = {
      {"empty", {}, true},
      {"display card only", {"card0"}, true},
      {"render node", {"card0", "renderD128"}, false},
      {"render node alone", {"renderD129"}, false},
      {"by-path links only", {"by-path"}, true},
  };
  for (const auto& c : casi) {
    const fs::path dir = fs::path(testing::TempDir()) / ("dri-" + std::string(c.nome));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Each entry is created as a one-byte file named after the case. No device nodes are needed to
    // drive the check.
    for (const char* v : c.voci) std::ofstream(dir / v).put('x');
    EXPECT_EQ(quibra::senzaRenderNode(dir.string()), c.senza) << c.nome;
    fs::remove_all(dir);
  }
  // A directory that does not exist counts as having no render node.
  EXPECT_TRUE(quibra::senzaRenderNode((fs::path(testing::TempDir()) / "no-such-dri").string()));
}

}  // namespace
