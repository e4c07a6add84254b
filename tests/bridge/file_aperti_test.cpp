#include "bridge/file_aperti.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace quibra {
namespace {

namespace fs = std::filesystem;

class FileApertiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char modello[] = "/tmp/quibra-aperti-XXXXXX";
    ASSERT_NE(::mkdtemp(modello), nullptr);
    dir = modello;
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string scrivi(const std::string& nome, const std::string& testo) {
    std::ofstream(dir / nome, std::ios::binary) << testo;
    return "file://" + (dir / nome).string();
  }
  fs::path dir;
};

TEST_F(FileApertiTest, OnlyLocalFilesInOrder) {
  const std::string a = scrivi("a.pdf", "A"), b = scrivi("b.pdf", "B");
  auto locali = fileLocali({"resource:///org/gtk/libgtk/cursor/dnd-ask.png", a, "http://127.0.0.1:1/x.pdf",
                            "sftp://host/x.pdf", b, "smb://host/share/x.pdf"});
  ASSERT_EQ(locali.size(), 2u);
  EXPECT_EQ(locali[0].percorso, (dir / "a.pdf").string());
  EXPECT_EQ(locali[0].nome, "a.pdf");
  EXPECT_EQ(locali[1].nome, "b.pdf");
}

TEST_F(FileApertiTest, OnlyRegularFilesAreRead) {
  scrivi("uno.pdf", "first");
  scrivi("vuoto.pdf", "");
  scrivi("tre \xE9.pdf", "x");  // a name that is not UTF-8
  ASSERT_EQ(::mkfifo((dir / "pipe.pdf").c_str(), 0600), 0);
  fs::create_directory(dir / "cartella");
  std::vector<FileDaAprire> file;
  for (const char* n : {"uno.pdf", "pipe.pdf", "cartella", "manca.pdf", "vuoto.pdf", "tre \xE9.pdf"})
    file.push_back({(dir / n).string(), n});
  // A pipe without a writer would wait forever if opened for reading plainly.
  EXPECT_EQ(leggiFileAperti(file), R"([{"name":"uno.pdf","b64":"Zmlyc3Q="},{"name":"vuoto.pdf","b64":""},)"
                                   "{\"name\":\"tre \xEF\xBF\xBD.pdf\",\"b64\":\"eA==\"}]");
  EXPECT_EQ(leggiFileAperti({file[1], file[2], file[3]}), "");
  EXPECT_EQ(leggiFileAperti({}), "");
}

}  // namespace
}  // namespace quibra
