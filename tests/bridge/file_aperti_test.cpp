#include "bridge/file_aperti.h"

#include <fcntl.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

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
  FileDaAprire file(const std::string& nome) { return {(dir / nome).string(), nome}; }
  fs::path dir;
};

std::string decodifica(const std::string& b64) {
  gsize n = 0;
  guchar* dati = g_base64_decode(b64.c_str(), &n);
  std::string out(reinterpret_cast<char*>(dati), n);
  g_free(dati);
  return out;
}

// The whole batch as the page gets it: calls split by "|", files by ",",
// each "name=content"; a file in pieces as "name=content (n pieces)", its
// pieces' texts joined as the page joins them; then "too large:" and the
// names refused for size.
std::string leggiTutto(LettoreFileAperti& lettore) {
  std::string out, grandi;
  while (!lettore.finito()) {
    GruppoFile g = lettore.prossimo();
    for (const auto& n : g.troppoGrandi) grandi += " " + n;
    if (g.grande) {
      std::string b64, pezzo;
      int pezzi = 0;
      while (g.grande->pezzo(pezzo)) {
        b64 += pezzo;
        ++pezzi;
        if (g.grande->fine()) break;
      }
      if (g.grande->troppoGrande()) grandi += " " + g.grande->nome();
      if (!g.grande->fine()) continue;
      out += (out.empty() ? "" : "|") + g.grande->nome() + "=" + decodifica(b64) + " (" +
             std::to_string(pezzi) + " pieces)";
      continue;
    }
    if (g.voci.empty()) continue;
    if (!out.empty()) out += "|";
    for (std::size_t i = 0; i < g.voci.size(); ++i)
      out += (i ? "," : "") + g.voci[i].nome + "=" + decodifica(g.voci[i].b64);
  }
  return grandi.empty() ? out : out + " too large:" + grandi;
}

std::string leggiTutto(std::vector<FileDaAprire> file, std::uint64_t maxFile = kFileApertoMax,
                       std::uint64_t maxGruppo = kGruppoFileMax) {
  LettoreFileAperti lettore(std::move(file), maxFile, maxGruppo);
  return leggiTutto(lettore);
}

TEST(HostLocale, OnlyNoHostOrLocalhostIsThisMachine) {
  const std::pair<const char*, bool> casi[] = {
      {"file:///etc/hostname", true},
      {"file://localhost/etc/hostname", true},
      {"file://LocalHost/etc/hostname", true},
      {"file://otherhost/etc/hostname", false},
      {"FILE://otherhost/etc/hostname", false},
      {"file://127.0.0.2/etc/hostname", false},
      {"file:relativo.pdf", false},  // not a valid file: URI
      {"/etc/hostname", true},       // paths and other schemes: other checks
      {"-report.pdf", true},
      {"sftp://host/x.pdf", true},
  };
  for (const auto& [uri, atteso] : casi) EXPECT_EQ(hostLocale(uri), atteso) << uri;
}

TEST_F(FileApertiTest, OnlyLocalFilesInOrder) {
  const std::string a = scrivi("a.pdf", "A"), b = scrivi("b.pdf", "B");
  const std::string remoto = "file://otherhost" + (dir / "a.pdf").string();
  const std::string locale = "file://localhost" + (dir / "b.pdf").string();
  auto locali = fileLocali({"resource:///org/gtk/libgtk/cursor/dnd-ask.png", a, "http://127.0.0.1:1/x.pdf",
                            remoto, "sftp://host/x.pdf", b, "smb://host/share/x.pdf", locale});
  ASSERT_EQ(locali.size(), 3u);
  EXPECT_EQ(locali[0].percorso, (dir / "a.pdf").string());
  EXPECT_EQ(locali[0].nome, "a.pdf");
  EXPECT_EQ(locali[1].nome, "b.pdf");
  EXPECT_EQ(locali[2].percorso, (dir / "b.pdf").string());
}

TEST_F(FileApertiTest, OnlyRegularFilesAreRead) {
  scrivi("uno.pdf", "first");
  scrivi("vuoto.pdf", "");
  scrivi("tre \xE9.pdf", "x");  // a name that is not UTF-8
  ASSERT_EQ(::mkfifo((dir / "pipe.pdf").c_str(), 0600), 0);
  fs::create_directory(dir / "cartella");
  fs::create_symlink("/dev/zero", dir / "zero.pdf");
  std::vector<FileDaAprire> tutti;
  for (const char* n :
       {"uno.pdf", "pipe.pdf", "cartella", "manca.pdf", "zero.pdf", "vuoto.pdf", "tre \xE9.pdf"})
    tutti.push_back(file(n));
  // A pipe without a writer would wait forever if opened for reading plainly.
  EXPECT_EQ(leggiTutto(tutti), "uno.pdf=first,vuoto.pdf=,tre \xEF\xBF\xBD.pdf=x");
  EXPECT_EQ(leggiTutto({tutti[1], tutti[2], tutti[3], tutti[4]}), "");
  LettoreFileAperti vuoto(std::vector<FileDaAprire>{});
  EXPECT_TRUE(vuoto.finito());
}

// A file that reports no size (as those under /proc do) is read to its end.
TEST(LettoreFileAperti, ReadsToTheEndWhateverTheSizeSays) {
  struct stat st {};
  ASSERT_EQ(::stat("/proc/self/status", &st), 0);
  ASSERT_EQ(st.st_size, 0);
  LettoreFileAperti lettore(std::vector<FileDaAprire>{{"/proc/self/status", "status"}});
  GruppoFile g = lettore.prossimo();
  ASSERT_EQ(g.voci.size(), 1u);
  const std::string testo = decodifica(g.voci[0].b64);
  EXPECT_EQ(testo.rfind("Name:", 0), 0u) << testo;
  EXPECT_NE(testo.find("\nVmPeak:"), std::string::npos);
  // Within the bound: more than it allows is not handed over.
  EXPECT_EQ(leggiTutto(std::vector<FileDaAprire>{{"/proc/self/status", "status"}}, 100),
            " too large: status");
}

// Opening a pipe would let a writer waiting on it go on: its type is checked
// before it is opened.
TEST_F(FileApertiTest, APipeIsNeverOpened) {
  const fs::path pipe = dir / "pipe.pdf";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::atomic<bool> aperto{false};
  std::thread scrittore([&] {
    int fd = ::open(pipe.c_str(), O_WRONLY);  // waits for a reader
    aperto = true;
    if (fd >= 0) ::close(fd);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(leggiTutto({file("pipe.pdf")}), "");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(aperto) << "the pipe was opened";
  // Lets the writer go.
  int fd = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  scrittore.join();
  if (fd >= 0) ::close(fd);
}

TEST_F(FileApertiTest, GroupsAreBoundedAndKeepTheOrder) {
  scrivi("a", "1234");
  scrivi("b", "5678");
  scrivi("c", "9abc");
  scrivi("grande", std::string(30, 'g'));
  scrivi("troppo", std::string(101, 't'));
  scrivi("d", "de");
  scrivi("esatto", std::string(12, 'e'));
  // Files share a call up to 12 bytes; a larger one goes alone, in pieces of
  // 12 bytes (the last may be empty); one above 100 bytes is not read and is
  // named.
  EXPECT_EQ(leggiTutto({file("a"), file("b"), file("c"), file("grande"), file("troppo"), file("d")}, 100, 12),
            "a=1234,b=5678,c=9abc|grande=" + std::string(30, 'g') + " (3 pieces)|d=de too large: troppo");
  EXPECT_EQ(leggiTutto({file("a"), file("grande"), file("b")}, 100, 12),
            "a=1234|grande=" + std::string(30, 'g') + " (3 pieces)|b=5678");
  EXPECT_EQ(leggiTutto({file("esatto"), file("a"), file("b"), file("c"), file("d")}, 100, 12),
            "esatto=eeeeeeeeeeee|a=1234,b=5678,c=9abc|d=de");
  scrivi("esatto", std::string(24, 'e'));
  EXPECT_EQ(leggiTutto({file("esatto")}, 100, 12), "esatto=" + std::string(24, 'e') + " (3 pieces)");
  EXPECT_EQ(leggiTutto({file("troppo")}, 100, 12), " too large: troppo");
}

// A file that grows above the bound while its pieces are read is dropped
// and named.
TEST_F(FileApertiTest, AFileGrowingAboveTheBoundIsDropped) {
  scrivi("cresce", std::string(30, 'c'));
  LettoreFileAperti lettore({file("cresce")}, 40, 12);
  GruppoFile g = lettore.prossimo();
  ASSERT_TRUE(g.grande);
  std::string pezzo;
  ASSERT_TRUE(g.grande->pezzo(pezzo));
  EXPECT_EQ(decodifica(pezzo), std::string(12, 'c'));
  std::ofstream(dir / "cresce", std::ios::app) << std::string(30, 'c');
  ASSERT_TRUE(g.grande->pezzo(pezzo));
  ASSERT_TRUE(g.grande->pezzo(pezzo));
  EXPECT_FALSE(g.grande->pezzo(pezzo));
  EXPECT_TRUE(g.grande->troppoGrande());
  EXPECT_FALSE(g.grande->fine());
}

// Above the real bound a file is refused from its size, without reading it
// (a sparse file costs no disk).
TEST_F(FileApertiTest, AFileAboveTheBoundIsNotRead) {
  scrivi("enorme.pdf", "");
  scrivi("limite.pdf", "");
  ASSERT_EQ(::truncate((dir / "enorme.pdf").c_str(), off_t(kFileApertoMax + 1)), 0);
  ASSERT_EQ(::truncate((dir / "limite.pdf").c_str(), off_t(kFileApertoMax)), 0);
  scrivi("piccolo.pdf", "p");
  LettoreFileAperti lettore({file("enorme.pdf"), file("piccolo.pdf"), file("enorme.pdf")});
  GruppoFile g = lettore.prossimo();
  EXPECT_EQ(g.troppoGrandi, std::vector<std::string>{"enorme.pdf"});
  ASSERT_EQ(g.voci.size(), 1u);
  EXPECT_EQ(g.voci[0].nome, "piccolo.pdf");
  EXPECT_TRUE(lettore.finito()) << "named twice, refused once";
  // A file at the bound goes, and alone: the next one is not read with it.
  LettoreFileAperti alLimite({file("piccolo.pdf"), file("limite.pdf")});
  EXPECT_EQ(alLimite.prossimo().voci.size(), 1u);
  EXPECT_FALSE(alLimite.finito());
}

// The same file, named twice or under another name, is read once.
TEST_F(FileApertiTest, AFileNamedTwiceIsReadOnce) {
  scrivi("a.pdf", "A");
  scrivi("b.pdf", "B");
  fs::create_hard_link(dir / "a.pdf", dir / "collegato.pdf");
  fs::create_symlink(dir / "a.pdf", dir / "simbolico.pdf");
  EXPECT_EQ(leggiTutto({file("a.pdf"), file("b.pdf"), file("a.pdf"), file("collegato.pdf"),
                        file("simbolico.pdf"), file("b.pdf")}),
            "a.pdf=A,b.pdf=B");
}

}  // namespace
}  // namespace quibra
