#include "base/file_atomico.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quibra {
namespace {

namespace fs = std::filesystem;

TEST(FileAtomico, ReplacesWholeAndLeavesNoTemporaryFiles) {
  fs::path dir = fs::temp_directory_path() / ("quibra-atom-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  ASSERT_EQ(creaCartella(dir / "a/b").testo(), std::nullopt);
  fs::path f = dir / "a/b/doc.pdf";
  ASSERT_EQ(scriviAtomico(f, std::string_view("first version")).testo(), std::nullopt);
  ASSERT_EQ(scriviAtomico(f, std::string_view("second")).testo(), std::nullopt);
  EXPECT_EQ(leggiFile(f), "second");
  int count = 0;
  for (auto& e : fs::directory_iterator(dir / "a/b")) {
    (void)e;
    ++count;
  }
  EXPECT_EQ(count, 1);
  fs::remove_all(dir);
}

TEST(FileAtomico, FailureLeavesDestinationUntouched) {
  fs::path dir = fs::temp_directory_path() / ("quibra-atom2-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "target.pdf");  // a folder where the file should go
  auto err = scriviAtomico(dir / "target.pdf", std::string_view("x"));
  ASSERT_TRUE(static_cast<bool>(err));
  EXPECT_FALSE(err->empty());
  EXPECT_TRUE(fs::is_directory(dir / "target.pdf"));
  int count = 0;
  for (auto& e : fs::directory_iterator(dir)) {
    (void)e;
    ++count;
  }
  EXPECT_EQ(count, 1) << "no temporary file left behind";
  EXPECT_TRUE(scriviAtomico(dir / "missing/x.pdf", std::string_view("x")).testo().has_value());
  EXPECT_EQ(leggiFile(dir / "target.pdf"), std::nullopt) << "a folder does not read as a file";
  fs::remove_all(dir);
}

TEST(FileAtomico, AnyLegalNameLengthCanBeWritten) {
  fs::path dir = fs::temp_directory_path() / ("quibra-atom3-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  ASSERT_EQ(creaCartella(dir).testo(), std::nullopt);
  // 255 bytes is the longest name the file system takes; two-byte letters too.
  for (std::size_t n : {8u, 200u, 240u, 248u, 250u, 255u}) {
    std::string nome(n - 4, 'n');
    nome += ".pdf";
    SCOPED_TRACE(n);
    EXPECT_EQ(scriviAtomico(dir / nome, std::string_view("x")).testo(), std::nullopt);
    EXPECT_EQ(leggiFile(dir / nome), "x");
  }
  std::string due;
  while (due.size() + 2 <= 251) due += "\xC3\xA9";
  due += ".pdf";
  ASSERT_LE(due.size(), 255u);
  EXPECT_EQ(scriviAtomico(dir / due, std::string_view("y")).testo(), std::nullopt);
  EXPECT_EQ(leggiFile(dir / due), "y");
  // One byte more is refused by the system, and nothing is left behind.
  EXPECT_TRUE(scriviAtomico(dir / std::string(256, 'n'), std::string_view("z")).testo().has_value());
  int count = 0;
  for (auto& e : fs::directory_iterator(dir)) {
    (void)e;
    ++count;
  }
  EXPECT_EQ(count, 7);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace quibra
