/*
 * Drives the archive commands through the bridge. archive_begin, save_chunk and archive_finish
 * store a file. archive_list, archive_read and archive_delete work on what is stored, and
 * archive_info and archive_reveal name and open the folder. The bridge reads env on each message,
 * so tests change it between commands; clearing it falls back to the user's default archive or a
 * self-test folder, where deletion differs. Names are handled in NFC: the page sees composed
 * names, lookups find decomposed files on disk, and new names are made unique against both forms.
 * Reads return bounded slices as Base64.
 */
#include "bridge/archivio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <set>

#include "base/base64.h"
#include "comune.h"

namespace quibra::test {
namespace {

using Tipo = Risposta::Tipo;

class ArchivioTest : public BridgeTest {
 protected:
  void SetUp() override {
    BridgeTest::SetUp();
    arch = dir / "arch";
    // By default every test archives into an override folder inside its own directory.
    env["QUIBRA_ARCHIVE_DIR"] = arch.string();
  }
  // archive_begin replies with an id. One save_chunk carries all the data as Base64, and
  // archive_finish's reply, the stored name, is returned.
  Risposta archivia(const std::string& nome, const std::string& dati) {
    std::string id = invia(bridge, msg("archive_begin", {nome})).testo();
    invia(bridge, msg("save_chunk", {id, b64(dati)}));
    return invia(bridge, msg("archive_finish", {id}));
  }
  Risposta leggiArchivio(Valore::Lista args) { return invia(bridge, msg("archive_read", std::move(args))); }
  std::vector<std::string> nomiElencati() {
    Risposta r = invia(bridge, msg("archive_list"));
    EXPECT_EQ(r.tipo(), Tipo::Lista);
    std::vector<std::string> v;
    // The name is each entry's first field. Sorting makes comparisons independent of directory
    // order.
    for (const auto& e : r.lista()) v.push_back(std::get<std::string>(e.at(0).second));
    std::sort(v.begin(), v.end());
    return v;
  }
  fs::path arch;
};

TEST_F(ArchivioTest, InfoAndListOnAFreshInstallCreateNothing) {
  EXPECT_EQ(invia(bridge, msg("archive_info")), Risposta::diOggetto({{"dir", arch.string()}}));
  // Both info replies must match, so a trailing slash never reaches the page.
  env["QUIBRA_ARCHIVE_DIR"] = arch.string() + "/";  // a folder given with its slash is shown without it
  EXPECT_EQ(invia(bridge, msg("archive_info")), Risposta::diOggetto({{"dir", arch.string()}}));
  EXPECT_EQ(invia(bridge, msg("archive_list")), Risposta::diLista({}));
  // Neither info nor list created the folder.
  EXPECT_FALSE(fs::exists(arch));
}

TEST_F(ArchivioTest, FinishStoresUnderUniqueNamesAndRepliesWithThem) {
  EXPECT_EQ(archivia("report.pdf", "uno"), Risposta::diTesto("report.pdf"));
  // A taken name gets " (2)" before its extension.
  EXPECT_EQ(archivia("report.pdf", "due"), Risposta::diTesto("report (2).pdf"));
  EXPECT_EQ(archivia("e\xCC\x81t\xC3\xA9.pdf", "tre"), Risposta::diTesto("\xC3\xA9t\xC3\xA9.pdf"));  // NFC
  EXPECT_EQ(leggi(arch / "report (2).pdf"), "due");
  EXPECT_TRUE(fs::exists(arch / "e\xCC\x81t\xC3\xA9.pdf"));  // stored as given
  // An id with no pending save gives "missing".
  EXPECT_EQ(invia(bridge, msg("archive_finish", {"NOT-PENDING"})), Risposta::conErrore("missing"));
}

TEST_F(ArchivioTest, FinishIntoAFolderThatCannotBeCreated) {
  // A regular file stands where a folder of the path must be, so the archive folder cannot be
  // created. The finish fails and no save stays pending.
  scrivi(dir / "blocco", "");
  env["QUIBRA_ARCHIVE_DIR"] = (dir / "blocco" / "arch").string();
  Risposta r = archivia("x.pdf", "x");
  EXPECT_EQ(r.tipo(), Tipo::Errore);
  EXPECT_EQ(bridge.salvataggiInCorso(), 0u);
}

// Only regular, non-hidden, UTF-8 files at the top level are listed. Each entry has name, size and
// mtime, in that order.
TEST_F(ArchivioTest, ListSkipsHiddenEntriesFoldersAndLinks) {
  fs::create_directories(arch / "sub");
  scrivi(arch / "a.pdf", "12345");
  scrivi(arch / ".nascosto", "x");
  scrivi(arch / "sub" / "dentro.pdf", "x");
  fs::create_symlink(arch / "a.pdf", arch / "link.pdf");
  scrivi(arch / std::string("bad\xFF.pdf"), "x");  // not UTF-8: the page could never name it back
  Risposta r = invia(bridge, msg("archive_list"));
  ASSERT_EQ(r.tipo(), Tipo::Lista);
  ASSERT_EQ(r.lista().size(), 1u);
  const auto& e = r.lista()[0];
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[0], (std::pair<std::string, Risposta::Campo>{"name", std::string("a.pdf")}));
  EXPECT_EQ(e[1], (std::pair<std::string, Risposta::Campo>{"size", std::int64_t{5}}));
  EXPECT_EQ(e[2].first, "mtime");
}

TEST_F(ArchivioTest, ListKeepsFractionsOfSecondsAndComposesNames) {
  fs::create_directories(arch);
  fs::path f = arch / "e\xCC\x81.pdf";
  scrivi(f, "x");
  // 1700000000 s plus 250000000 ns must show as an mtime of 1700000000.25.
  timespec t[2] = {{1700000000, 250000000}, {1700000000, 250000000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, f.c_str(), t, 0), 0);
  Risposta r = invia(bridge, msg("archive_list"));
  ASSERT_EQ(r.lista().size(), 1u);
  EXPECT_EQ(std::get<std::string>(r.lista()[0][0].second), "\xC3\xA9.pdf");
  EXPECT_DOUBLE_EQ(std::get<double>(r.lista()[0][2].second), 1700000000.25);
  // The composed name the page sees reads and deletes the decomposed file.
  EXPECT_EQ(leggiArchivio({"\xC3\xA9.pdf", 0, 10}), Risposta::diTesto(b64("x")));
  EXPECT_EQ(invia(bridge, msg("archive_delete", {"\xC3\xA9.pdf"})), Risposta::vero());
  EXPECT_FALSE(fs::exists(f));
}

TEST_F(ArchivioTest, ArchiveItemRefusals) {
  // The folder is computed from the same env as the bridge's.
  const fs::path cartella = luoghiDa(Ambiente(env)).archiveDir;
  for (const std::string& n : std::vector<std::string>{"", ".", "..", ".hidden", "x/.hidden", "x/..", "/",
                                                       "a/..", std::string("a\0b", 3)})
    EXPECT_FALSE(archiveItem(cartella, n)) << n;
  // Only the last part is kept: "../report.pdf", "x/y/report.pdf", "/etc/passwd" and a trailing
  // slash all land at the top of the archive folder.
  EXPECT_EQ(archiveItem(cartella, "report.pdf"), arch / "report.pdf");
  EXPECT_EQ(archiveItem(cartella, "../report.pdf"), arch / "report.pdf");
  EXPECT_EQ(archiveItem(cartella, "x/y/report.pdf"), arch / "report.pdf");
  EXPECT_EQ(archiveItem(cartella, "/etc/passwd"), arch / "passwd");
  EXPECT_EQ(archiveItem(cartella, "report.pdf/"), arch / "report.pdf");
  // Longer than any file name's composed form: refused before it is
  // normalized (80,001 bytes of combining marks took half a minute).
  std::string segni = "e";
  while (segni.size() < 80001) segni += "\xCC\x81";
  EXPECT_FALSE(archiveItem(cartella, segni));
  // The byte bound applies to the last part alone, after "x/".
  EXPECT_FALSE(archiveItem(cartella, "x/" + std::string(kMaxByteNomeArchivio + 1, 'n')));
  EXPECT_EQ(archiveItem(cartella, "x/" + std::string(kMaxByteNomeArchivio, 'n')),
            arch / std::string(kMaxByteNomeArchivio, 'n'));
}

TEST_F(ArchivioTest, ANameLongerInNfcThanOnDiskStillReads) {
  // U+0958 is excluded from composition: its NFC form is two letters, so a
  // file name of 255 bytes is listed under one of 510.
  fs::create_directories(arch);
  std::string nome;
  while (nome.size() + 3 <= 255) nome += "\xE0\xA5\x98";
  scrivi(arch / nome, "qa");
  auto elencati = nomiElencati();
  ASSERT_EQ(elencati.size(), 1u);
  EXPECT_GT(elencati[0].size(), 255u);
  // The listed name is longer than any name the file system takes, yet it still reads the 255-byte
  // file.
  EXPECT_EQ(leggiArchivio({elencati[0], 0, 10}), Risposta::diTesto(b64("qa")));
}

TEST_F(ArchivioTest, ReadRanges) {
  fs::create_directories(arch);
  scrivi(arch / "r.pdf", "0123456789");
  struct Caso {
    Valore::Lista args;
    std::optional<std::string> atteso;  // nullopt: the empty reply
  };
  const double enorme = 1e300;
  // Examples: offset 8 with length 100 clips to "89"; an offset at or past the end gives "";
  // offset -5 starts at 0. A zero, missing or negative length gives "", and a length of 1e300
  // clamps to the file. Bad, hidden or missing names give the empty reply, not empty text.
  const Caso casi[] = {
      {{"r.pdf", 8, 100}, "89"},
      {{"r.pdf", 20, 5}, ""},
      {{"r.pdf", 10, 5}, ""},
      {{"r.pdf", -5, 3}, "012"},
      {{"r.pdf", 3, 0}, ""},
      {{"r.pdf", 3}, ""},
      {{"r.pdf", 3, -4}, ""},
      {{"r.pdf", 0, enorme}, "0123456789"},
      {{"r.pdf", enorme, enorme}, ""},
      {{"../r.pdf", 0, 2}, "01"},
      {{"x/y/r.pdf", 0, 2}, "01"},
      {{"", 0, 2}, std::nullopt},
      {{".", 0, 2}, std::nullopt},
      {{"..", 0, 2}, std::nullopt},
      {{".r.pdf", 0, 2}, std::nullopt},
      {{"missing.pdf", 0, 2}, std::nullopt},
  };
  scrivi(arch / ".r.pdf", "secret");
  for (const auto& c : casi) {
    Risposta r = leggiArchivio(c.args);
    if (c.atteso)
      EXPECT_EQ(r, Risposta::diTesto(b64(*c.atteso))) << c.args[0].testo();
    else
      EXPECT_EQ(r, Risposta::vuota()) << c.args[0].testo();
  }
}

TEST_F(ArchivioTest, ReadAndDeleteOnlyWhatTheListShows) {
  // A FIFO opened for reading would wait for a writer: stop a hang here.
  ::alarm(30);
  fs::create_directories(arch / "Old");
  scrivi(arch / "Old" / "dentro.pdf", "inside");
  scrivi(arch / "a.pdf", "archived");
  scrivi(dir / "segreto", "outside secret");
  fs::create_symlink(dir / "segreto", arch / "fuori.pdf");
  fs::create_symlink("/dev/zero", arch / "zero.pdf");
  fs::create_symlink(arch / "a.pdf", arch / "dentro.pdf");
  fs::create_symlink(arch / "Old", arch / "cartella.pdf");
  fs::create_symlink(dir / "nessuno", arch / "rotto.pdf");
  ASSERT_EQ(::mkfifo((arch / "coda.pdf").c_str(), 0600), 0);
  EXPECT_EQ(nomiElencati(), std::vector<std::string>{"a.pdf"});
  const std::vector<std::string> esclusi{"Old",          "fuori.pdf", "zero.pdf", "dentro.pdf",
                                         "cartella.pdf", "rotto.pdf", "coda.pdf"};
  for (const auto& n : esclusi) {
    SCOPED_TRACE(n);
    // Every excluded entry reads as the empty reply, and deleting it gives "missing".
    // symlink_status shows that the entry, dangling link included, is still there.
    EXPECT_EQ(leggiArchivio({n, 0, 100}), Risposta::vuota());
    EXPECT_EQ(invia(bridge, msg("archive_delete", {n})), Risposta::conErrore("missing"));
    EXPECT_TRUE(fs::exists(fs::symlink_status(arch / n)));
  }
  ::alarm(0);
  // Neither a link's target nor a folder's content was touched.
  EXPECT_EQ(leggi(dir / "segreto"), "outside secret");
  EXPECT_EQ(leggi(arch / "Old" / "dentro.pdf"), "inside");
  EXPECT_EQ(leggiArchivio({"a.pdf", 0, 100}), Risposta::diTesto(b64("archived")));
  // The user's own archive: a folder never goes to the trash either.
  env.clear();
  const fs::path predefinito = archivioPredefinito();
  fs::create_directories(predefinito / "Old");
  scrivi(predefinito / "Old" / "x.pdf", "x");
  EXPECT_EQ(invia(bridge, msg("archive_delete", {"Old"})), Risposta::conErrore("missing"));
  EXPECT_TRUE(desk.cestinati.empty());
  EXPECT_TRUE(fs::exists(predefinito / "Old" / "x.pdf"));
}

TEST_F(ArchivioTest, EachReadGivesAtMostTheBound) {
  fs::create_directories(arch);
  // Twice the bound plus 5 bytes: reads at 0 and at the bound each return exactly the bound, and
  // the read at twice the bound returns the last 5 bytes, "fine!".
  const std::int64_t dimensione = 2 * kMaxLetturaArchivio + 5;
  {
    int fd = ::open((arch / "grande.pdf").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, dimensione), 0);  // sparse: takes no room
    ASSERT_EQ(::pwrite(fd, "fine!", 5, dimensione - 5), 5);
    ::close(fd);
  }
  // The Base64 reply is decoded back to bytes so lengths can be compared.
  auto letti = [&](std::int64_t offset, double lunghezza) {
    Risposta r = leggiArchivio({"grande.pdf", offset, lunghezza});
    EXPECT_EQ(r.tipo(), Tipo::Testo);
    std::string bytes(base64DecodedMax(r.testo().size()), '\0');
    auto n = base64Decode(r.testo(), reinterpret_cast<unsigned char*>(bytes.data()));
    EXPECT_TRUE(n);
    bytes.resize(n.value_or(0));
    return bytes;
  };
  // A request for 1600000000 bytes is cut to the bound.
  EXPECT_EQ(static_cast<std::int64_t>(letti(0, 1600000000).size()), kMaxLetturaArchivio);
  EXPECT_EQ(static_cast<std::int64_t>(letti(kMaxLetturaArchivio, 1e300).size()), kMaxLetturaArchivio);
  EXPECT_EQ(letti(2 * kMaxLetturaArchivio, 1e300), "fine!");
  EXPECT_EQ(letti(3, 2).size(), 2u);
  // The web application's slices are well within it.
  EXPECT_GE(kMaxLetturaArchivio, std::int64_t{4} << 20);
}

TEST_F(ArchivioTest, DeleteInAnOverrideFolderIsForGood) {
  fs::create_directories(arch);
  scrivi(arch / "a.pdf", "x");
  scrivi(arch / ".h", "x");
  // In an override folder the file is removed outright, and nothing reaches the trash.
  EXPECT_EQ(invia(bridge, msg("archive_delete", {"a.pdf"})), Risposta::vero());
  EXPECT_FALSE(fs::exists(arch / "a.pdf"));
  EXPECT_TRUE(desk.cestinati.empty());
  // Refused names give "missing". A valid name whose file has gone gives the system's text.
  EXPECT_EQ(invia(bridge, msg("archive_delete", {".h"})), Risposta::conErrore("missing"));
  EXPECT_EQ(invia(bridge, msg("archive_delete", {""})), Risposta::conErrore("missing"));
  EXPECT_EQ(invia(bridge, msg("archive_delete", {"a.pdf"})),
            Risposta::conErrore("No such file or directory"));
  EXPECT_TRUE(fs::exists(arch / ".h"));
}

TEST_F(ArchivioTest, DeleteInASelfTestRunIsForGood) {
  env.clear();
  // Self-test mode puts the archive in "dati-prova/archivio" beside the result file.
  env["QUIBRA_SELFTEST"] = (dir / "result.json").string();
  fs::path a = dir / "dati-prova" / "archivio";
  fs::create_directories(a);
  scrivi(a / "a.pdf", "x");
  EXPECT_EQ(invia(bridge, msg("archive_delete", {"a.pdf"})), Risposta::vero());
  EXPECT_FALSE(fs::exists(a / "a.pdf"));
  EXPECT_TRUE(desk.cestinati.empty());
}

TEST_F(ArchivioTest, DeleteInTheUsersArchiveGoesToTheTrash) {
  env.clear();
  fs::path a = archivioPredefinito();
  fs::create_directories(a);
  scrivi(a / "a.pdf", "keep me");
  EXPECT_EQ(invia(bridge, msg("archive_delete", {"a.pdf"})), Risposta::vero());
  // In the default archive, deletion goes through the trash, and the file appears under
  // XDG_DATA_HOME's Trash/files.
  ASSERT_EQ(desk.cestinati, std::vector<fs::path>{a / "a.pdf"});
  EXPECT_FALSE(fs::exists(a / "a.pdf"));
  fs::path cestino = fs::path(::getenv("XDG_DATA_HOME")) / "Trash" / "files";
  EXPECT_EQ(leggi(cestino / "a.pdf"), "keep me");
  // A missing file: the trash's own error text.
  Risposta r = invia(bridge, msg("archive_delete", {"gone.pdf"}));
  EXPECT_EQ(r.tipo(), Tipo::Errore);
  // There the missing file's error is the trash's own text, not "missing".
  EXPECT_NE(r.testo(), "missing");
}

TEST_F(ArchivioTest, RevealCreatesTheFolderAndOpensIt) {
  EXPECT_EQ(invia(bridge, msg("archive_reveal")), Risposta::vero());
  EXPECT_TRUE(fs::is_directory(arch));
  EXPECT_EQ(desk.aperti, std::vector<std::string>{"file://" + arch.string() + "/"});
  // A folder that cannot be created: still true.
  scrivi(dir / "blocco", "");
  env["QUIBRA_ARCHIVE_DIR"] = (dir / "blocco" / "arch").string();
  // Reveal replies true even when the folder cannot be created.
  EXPECT_EQ(invia(bridge, msg("archive_reveal")), Risposta::vero());
}

TEST_F(ArchivioTest, RoundTripThroughTheArchive) {
  std::string dati;
  for (int i = 0; i < 100000; ++i) dati.push_back(static_cast<char>(i * 7));
  ASSERT_EQ(archivia("doc.pdf", dati), Risposta::diTesto("doc.pdf"));
  std::string letto;
  // Reads at offsets 0, 30000, 60000 and 90000; the last returns the remaining 10000 bytes.
  for (std::int64_t off = 0; off < static_cast<std::int64_t>(dati.size()); off += 30000) {
    Risposta r = leggiArchivio({"doc.pdf", off, 30000});
    ASSERT_EQ(r.tipo(), Tipo::Testo);
    letto += r.testo();
  }
  // Slices of a multiple of 3 bytes concatenate into the whole Base64 text.
  EXPECT_EQ(letto, b64(dati));
}

TEST_F(ArchivioTest, NamesAreUniqueInNfc) {
  const std::string nfd = "e\xCC\x81.pdf", composto = "\xC3\xA9.pdf";
  fs::create_directories(arch);
  scrivi(arch / nfd, "prima");
  // The decomposed file already holds the NFC name, so the composed one gets " (2)".
  EXPECT_EQ(archivia(composto, "seconda"), Risposta::diTesto("\xC3\xA9 (2).pdf"));
  scrivi(arch / "e\xCC\x81 (3).pdf", "terza");
  // "(2)" exists in composed form and "(3)" in decomposed form, so the next free number is 4. The
  // reply is composed.
  EXPECT_EQ(archivia(nfd, "quarta"), Risposta::diTesto("\xC3\xA9 (4).pdf"));
  EXPECT_EQ(leggi(arch / nfd), "prima");
  EXPECT_EQ(leggi(arch / "\xC3\xA9 (2).pdf"), "seconda");
  EXPECT_EQ(fileIn(arch).size(), 4u);
}

TEST_F(ArchivioTest, EveryListedNameReadsAndDeletesItsOwnFile) {
  // Written by other programs: names equal in NFC, and a folder under the
  // composed name of a decomposed file.
  fs::create_directories(arch / "\xC3\xB6.pdf");
  scrivi(arch / "\xC3\xA9.pdf", "composto");
  scrivi(arch / "e\xCC\x81.pdf", "scomposto");
  scrivi(arch / "u\xCC\x88.pdf", "solo scomposto");
  scrivi(arch / "o\xCC\x88.pdf", "accanto a una cartella");
  std::vector<std::string> letti;
  // At most five rounds. Each round lists, then reads and deletes every listed name, until the
  // list comes back empty.
  for (int giro = 0; giro < 5; ++giro) {
    Risposta r = invia(bridge, msg("archive_list"));
    ASSERT_EQ(r.tipo(), Tipo::Lista);
    if (r.lista().empty()) break;
    std::set<std::string> nomi;
    for (const auto& e : r.lista()) {
      const std::string nome = std::get<std::string>(e[0].second);
      EXPECT_TRUE(nomi.insert(nome).second) << "listed twice: " << nome;
      const auto size = std::get<std::int64_t>(e[1].second);
      Risposta dati = leggiArchivio({nome, 0, 1000});
      ASSERT_EQ(dati.tipo(), Tipo::Testo) << nome;
      // size bytes take (size + 2) / 3 * 4 Base64 characters, so "composto", 8 bytes, gives 12.
      // This shows each read returned the whole file of the entry that listed it.
      EXPECT_EQ(static_cast<std::int64_t>(dati.testo().size()), (size + 2) / 3 * 4) << nome;
      letti.push_back(dati.testo());
      EXPECT_EQ(invia(bridge, msg("archive_delete", {nome})), Risposta::vero()) << nome;
    }
  }
  std::sort(letti.begin(), letti.end());
  std::vector<std::string> attesi{b64("composto"), b64("scomposto"), b64("solo scomposto"),
                                  b64("accanto a una cartella")};
  std::sort(attesi.begin(), attesi.end());
  EXPECT_EQ(letti, attesi);
  // Only the folder named ö.pdf remains; it was never listed or deleted.
  EXPECT_EQ(fileIn(arch), std::vector<std::string>{"\xC3\xB6.pdf"});
}

// The number of files this process has open.
int fileAperti() {
  int n = 0;
  for (auto& e : fs::directory_iterator("/proc/self/fd")) {
    (void)e;
    ++n;
  }
  return n;
}

TEST_F(ArchivioTest, ReadClosesItsFileOnEveryPath) {
  fs::create_directories(arch / "sub");
  scrivi(arch / "r.pdf", "0123456789");
  const int prima = fileAperti();
  leggiArchivio({"r.pdf", 0, 4});
  leggiArchivio({"sub", 0, 4});
  leggiArchivio({"missing.pdf", 0, 4});
  // A successful read, a folder and a missing name must all leave the count of open files
  // unchanged.
  EXPECT_EQ(fileAperti(), prima);
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer ends the process where the allocation would fail";
#else
  // A range too large for the memory left: the command fails with the
  // system's text, and the file is closed all the same. In a child, whose
  // address space is capped.
  {
    int fd = ::open((arch / "grande.pdf").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, std::int64_t{1} << 30), 0);  // sparse: takes no room
    ::close(fd);
  }
  const int esito = inFiglioConMemoriaLimitata([&] {
    const int n = fileAperti();
    // A read of 1 GiB must fail with ENOMEM's text under the child's memory cap. The file must
    // then be closed as well.
    Risposta r = leggiArchivio({"grande.pdf", 0, std::int64_t{1} << 30});
    if (r != Risposta::conErrore(std::strerror(ENOMEM))) return 1;
    return fileAperti() == n ? 0 : 2;
  });
  EXPECT_EQ(esito, 0) << "1: not the memory error, 2: the file stayed open, 3: no cap";
#endif
}

}  // namespace
}  // namespace quibra::test
