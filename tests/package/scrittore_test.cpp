/*
 * Tests for the writer's helpers: raccogliWebRoot gathering a folder's files into a name-to-bytes
 * map, and leggiChiave parsing the text of a key file.
 */
#include "package/scrittore.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace quibra {
namespace {

namespace fs = std::filesystem;

TEST(Scrittore, CollectsVisibleFilesAndWellKnown) {
  fs::path root = fs::temp_directory_path() / ("quibra-collect-" + std::to_string(::getpid()));
  // Clears anything left from an earlier run with the same pid before the tree is built.
  fs::remove_all(root);
  for (const char* f : {"index.html", "a/b/c.js", ".hidden", ".git/config", "a/.DS_Store",
                        ".well-known/x.json", ".well-known/.secret", "a/.well-known/y"}) {
    fs::create_directories((root / f).parent_path());
    std::ofstream(root / f) << f;
  }
  std::map<std::string, Bytes> out;
  // testo() is nullopt on success; a missing root gives a truthy result instead.
  ASSERT_EQ(raccogliWebRoot(root, out).testo(), std::nullopt);
  std::vector<std::string> names;
  for (auto& [n, _] : out) names.push_back(n);
  // Dot-named files and folders are skipped at any depth, except folders named .well-known, whose
  // own dot-files are still skipped. out is a std::map, so names come back sorted bytewise with
  // '/' separators.
  EXPECT_EQ(names,
            (std::vector<std::string>{".well-known/x.json", "a/.well-known/y", "a/b/c.js", "index.html"}));
  EXPECT_EQ(out["a/b/c.js"], Bytes({'a', '/', 'b', '/', 'c', '.', 'j', 's'}));
  EXPECT_TRUE(raccogliWebRoot(root / "nope", out));
  fs::remove_all(root);
}

TEST(Scrittore, KeyFileText) {
  const std::string hex(64, 'a');
  // A key is exactly 64 hex digits in either case, with at most one trailing newline; the first
  // two digits give byte 0.
  EXPECT_TRUE(leggiChiave(hex));
  EXPECT_TRUE(leggiChiave(hex + "\n"));
  EXPECT_TRUE(leggiChiave(std::string(64, 'F')));
  EXPECT_FALSE(leggiChiave(hex + "\n\n"));
  EXPECT_FALSE(leggiChiave(hex.substr(1)));
  EXPECT_FALSE(leggiChiave(hex + "a"));
  EXPECT_FALSE(leggiChiave(std::string(63, 'a') + "g"));
  EXPECT_FALSE(leggiChiave(" " + hex.substr(1)));
  EXPECT_FALSE(leggiChiave(""));
  EXPECT_EQ((*leggiChiave("0f" + std::string(62, '0')))[0], 0x0f);
}

}  // namespace
}  // namespace quibra
