/*
 * Checks scriviAtomico, creaCartella and leggiFile on real folders under the temporary directory.
 * Each test uses its own pid-named folder, removed before and after. A write replaces the
 * destination whole or not at all, and no temporary file is left after success or failure. Errors
 * come back as the system's text through testo(), which is nullopt on success. Names up to 255
 * bytes can be written. A replaced file keeps its permission bits, and a new one follows the
 * umask. Writing through a symbolic link replaces the file the link leads to and leaves the link
 * in place.
 */
#include "base/file_atomico.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace quibra {
namespace {

namespace fs = std::filesystem;

TEST(FileAtomico, ReplacesWholeAndLeavesNoTemporaryFiles) {
  fs::path dir = fs::temp_directory_path() / ("quibra-atom-" + std::to_string(::getpid()));
  // Removing first keeps a leftover from an earlier run with the same pid from changing the
  // counts.
  fs::remove_all(dir);
  // Missing intermediate folders are created too.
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
  // The one entry is doc.pdf, so neither write left a temporary file beside it.
  EXPECT_EQ(count, 1);
  fs::remove_all(dir);
}

TEST(FileAtomico, FailureLeavesDestinationUntouched) {
  fs::path dir = fs::temp_directory_path() / ("quibra-atom2-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  // A folder at the destination makes the write fail after its temporary file could have been
  // made.
  fs::create_directories(dir / "target.pdf");  // a folder where the file should go
  auto err = scriviAtomico(dir / "target.pdf", std::string_view("x"));
  // The result converts to true when it carries an error.
  ASSERT_TRUE(static_cast<bool>(err));
  EXPECT_FALSE(err->empty());
  EXPECT_TRUE(fs::is_directory(dir / "target.pdf"));
  int count = 0;
  for (auto& e : fs::directory_iterator(dir)) {
    (void)e;
    ++count;
  }
  EXPECT_EQ(count, 1) << "no temporary file left behind";
  // scriviAtomico does not create a missing parent folder.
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
    // n - 4 letters plus ".pdf" give a name of exactly n bytes.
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
  // Seven entries: the six ASCII names and the two-byte one. The 256-byte attempt added nothing.
  EXPECT_EQ(count, 7);
  fs::remove_all(dir);
}

// The permission bits of a file.
mode_t modo(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  // The mask keeps the permission and special bits and drops the file type.
  return st.st_mode & 07777;
}

TEST(FileAtomico, AReplacedFileKeepsItsPermissions) {
  fs::path dir = fs::temp_directory_path() / ("quibra-atom4-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  ASSERT_EQ(creaCartella(dir).testo(), std::nullopt);
  struct Caso {
    mode_t prima, dopo;
  };
  // The special bits are not carried over to new content.
  for (auto [prima, dopo] : {Caso{0600, 0600}, Caso{0640, 0640}, Caso{0755, 0755}, Caso{0444, 0444},
                             Caso{04711, 0711}, Caso{01777, 0777}}) {
    SCOPED_TRACE(prima);
    const fs::path f = dir / ("f" + std::to_string(prima));
    ASSERT_EQ(scriviAtomico(f, std::string_view("old")).testo(), std::nullopt);
    ASSERT_EQ(::chmod(f.c_str(), prima), 0);
    ASSERT_EQ(scriviAtomico(f, std::string_view("new")).testo(), std::nullopt);
    EXPECT_EQ(leggiFile(f), "new");
    EXPECT_EQ(modo(f), dopo);
  }
  // A new file has the usual permissions of new files.
  const mode_t um = ::umask(027);
  ASSERT_EQ(scriviAtomico(dir / "nuovo", std::string_view("x")).testo(), std::nullopt);
  ::umask(um);
  EXPECT_EQ(modo(dir / "nuovo"), 0640u);
  fs::remove_all(dir);
}

TEST(FileAtomico, OverALinkTheFileItPointsToIsReplaced) {
  fs::path dir = fs::temp_directory_path() / ("quibra-atom5-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  ASSERT_EQ(creaCartella(dir / "altrove").testo(), std::nullopt);
  ASSERT_EQ(creaCartella(dir / "qui").testo(), std::nullopt);
  const fs::path vero = dir / "altrove" / "vero.pdf";
  struct Caso {
    const char* nome;
    fs::path bersaglio;  // what the link holds
  };
  const Caso casi[] = {
      {"assoluto.pdf", vero},
      {"relativo.pdf", "../altrove/vero.pdf"},
      {"catena.pdf", "assoluto.pdf"},  // a link to a link
  };
  for (const auto& c : casi) {
    SCOPED_TRACE(c.nome);
    // Each case starts from fresh "old" content and mode 0600, so content and mode are checked
    // afresh through every link.
    ASSERT_EQ(scriviAtomico(vero, std::string_view("old")).testo(), std::nullopt);
    ASSERT_EQ(::chmod(vero.c_str(), 0600), 0);
    const fs::path link = dir / "qui" / c.nome;
    fs::create_symlink(c.bersaglio, link);
    ASSERT_EQ(scriviAtomico(link, std::string_view(c.nome)).testo(), std::nullopt);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), c.bersaglio);
    // The target holds the link's name, which shows that the write went through the link.
    EXPECT_EQ(leggiFile(vero), c.nome);
    EXPECT_EQ(modo(vero), 0600u);
  }
  // A dangling link: the file it points to is created.
  fs::create_symlink("../altrove/nuovo.pdf", dir / "qui" / "rotto.pdf");
  ASSERT_EQ(scriviAtomico(dir / "qui" / "rotto.pdf", std::string_view("created")).testo(), std::nullopt);
  EXPECT_TRUE(fs::is_symlink(dir / "qui" / "rotto.pdf"));
  EXPECT_EQ(leggiFile(dir / "altrove" / "nuovo.pdf"), "created");
  // A loop of links: the system's error, nothing written.
  fs::create_symlink("b", dir / "qui" / "a");
  fs::create_symlink("a", dir / "qui" / "b");
  auto err = scriviAtomico(dir / "qui" / "a", std::string_view("x"));
  ASSERT_TRUE(err.testo().has_value());
  // A loop of links gives exactly the system's ELOOP message.
  EXPECT_EQ(*err.testo(), std::strerror(ELOOP));
  // No temporary file left in either folder.
  std::vector<std::string> nomi;
  for (auto& e : fs::recursive_directory_iterator(dir)) nomi.push_back(e.path().filename().string());
  std::sort(nomi.begin(), nomi.end());
  // The recursive listing holds only the names the test made, so no write left a temporary file in
  // either folder.
  EXPECT_EQ(nomi, (std::vector<std::string>{"a", "altrove", "assoluto.pdf", "b", "catena.pdf", "nuovo.pdf",
                                            "qui", "relativo.pdf", "rotto.pdf", "vero.pdf"}));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace quibra
