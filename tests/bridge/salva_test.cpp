/*
 * Tests saving a file the page sends in pieces. save_begin or archive_begin returns a new id.
 * save_chunk appends strict Base64 to that save. save_finish takes the save out of the store, asks
 * FakeDesktop's panel for a path, or uses the self-test folder, then writes the bytes. save_abort
 * and abbandonaSalvataggi drop pending saves. Calls must come in the order begin, chunks, finish;
 * a finished, cancelled or aborted id then answers "chunk" or "missing".
 */
#include <sys/stat.h>
#include <unistd.h>

#include "comune.h"

namespace quibra::test {
namespace {

using Tipo = Risposta::Tipo;

class SalvaTest : public BridgeTest {
 protected:
  // Both begin commands share this helper; any reply but text fails the test, and its text is the
  // id.
  std::string inizia(const std::string& nome, const char* comando = "save_begin") {
    Risposta r = invia(bridge, msg(comando, {nome}));
    EXPECT_EQ(r.tipo(), Tipo::Testo);
    return r.testo();
  }
  Risposta pezzo(const std::string& id, const std::string& testo) {
    return invia(bridge, msg("save_chunk", {id, testo}));
  }
  // Finishes through the panel, which answers with `scelto`.
  Risposta finisci(const std::string& id, std::optional<fs::path> scelto) {
    // Set before sending so the fake panel answers at once; nullopt stands for the user
    // cancelling.
    desk.rispostaPannello = scelto;
    return invia(bridge, msg("save_finish", {id}));
  }
};

// Canonical upper-case version-4 UUID text.
bool formaUuid(const std::string& s) {
  // A UUID text is 36 characters, with hyphens at 8, 13, 18 and 23 and upper-case hex elsewhere.
  if (s.size() != 36) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    bool trattino = i == 8 || i == 13 || i == 18 || i == 23;
    if (trattino != (s[i] == '-')) return false;
    if (!trattino && !std::isdigit(static_cast<unsigned char>(s[i])) && (s[i] < 'A' || s[i] > 'F'))
      return false;
  }
  // The version digit 4 sits at index 14, and the variant, one of 8, 9, A or B, at index 19.
  return s[14] == '4' && std::string("89AB").find(s[19]) != std::string::npos;
}

TEST_F(SalvaTest, IdentifiersAreFreshUpperCaseUuids) {
  std::string a = inizia("a.pdf"), b = inizia("a.pdf", "archive_begin");
  EXPECT_TRUE(formaUuid(a)) << a;
  EXPECT_TRUE(formaUuid(b)) << b;
  EXPECT_NE(a, b);
  // Ids from both begin commands go into one store, so two saves are pending.
  EXPECT_EQ(bridge.salvataggiInCorso(), 2u);
}

TEST_F(SalvaTest, ChunksAreStrictAndABadOneLeavesTheSaveUsable) {
  std::string id = inizia("report.pdf");
  EXPECT_EQ(pezzo(id, b64("Hello, ")), Risposta::vero());
  // Refused in turn: an inner space, a non-alphabet character, a trailing newline, missing padding
  // and padding in the middle.
  for (const char* cattivo : {"SGVs bG8=", "SGVsbG8!", "SGVsbG8=\n", "SGVsbG8", "SGV=sbG8"})
    EXPECT_EQ(pezzo(id, cattivo), Risposta::conErrore("chunk")) << cattivo;
  std::string lower = id;
  for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Ids match exactly, so the lower-case form of a valid id is unknown.
  EXPECT_EQ(pezzo(lower, b64("x")), Risposta::conErrore("chunk"));
  EXPECT_EQ(pezzo("", b64("x")), Risposta::conErrore("chunk"));
  EXPECT_EQ(pezzo(id, ""), Risposta::vero());  // empty chunk appends nothing
  EXPECT_EQ(pezzo(id, b64("world")), Risposta::vero());
  Risposta r = finisci(id, dir / "out.pdf");
  EXPECT_EQ(r, Risposta::diTesto((dir / "out.pdf").string()));
  EXPECT_EQ(leggi(dir / "out.pdf"), "Hello, world");
}

TEST_F(SalvaTest, LargeChunksAssembleInOrder) {
  std::string id = inizia("big.bin");
  std::string atteso;
  for (int i = 0; i < 5; ++i) {
    // Each chunk is one letter, so any reordering or loss changes the compared bytes.
    std::string parte(900000 + i, static_cast<char>('a' + i));  // grows past 2 MB
    atteso += parte;
    ASSERT_EQ(pezzo(id, b64(parte)), Risposta::vero());
  }
  finisci(id, dir / "big.bin");
  EXPECT_EQ(leggi(dir / "big.bin"), atteso);
}

TEST_F(SalvaTest, FinishingTwiceAndCancelling) {
  std::string id = inizia("a.pdf");
  EXPECT_EQ(finisci(id, dir / "a.pdf").tipo(), Tipo::Testo);
  // The first finish removed the id, so a second finish through either command replies "missing".
  EXPECT_EQ(finisci(id, dir / "b.pdf"), Risposta::conErrore("missing"));
  EXPECT_EQ(invia(bridge, msg("archive_finish", {id})), Risposta::conErrore("missing"));

  // Cancel: the empty reply, nothing written, and the save cannot be retried.
  std::string c = inizia("c.pdf");
  pezzo(c, b64("data"));
  EXPECT_EQ(finisci(c, std::nullopt), Risposta::vuota());
  EXPECT_EQ(fileIn(dir), std::vector<std::string>{"a.pdf"});
  EXPECT_EQ(finisci(c, dir / "c.pdf"), Risposta::conErrore("missing"));
  EXPECT_EQ(bridge.salvataggiInCorso(), 0u);
}

// A save with no chunks still writes a zero-byte file.
TEST_F(SalvaTest, NoChunkWritesAnEmptyFile) {
  std::string id = inizia("vuoto.pdf");
  EXPECT_EQ(finisci(id, dir / "vuoto.pdf").tipo(), Tipo::Testo);
  EXPECT_TRUE(fs::exists(dir / "vuoto.pdf"));
  EXPECT_EQ(fs::file_size(dir / "vuoto.pdf"), 0u);
}

// Only a and its buffered bytes go; b keeps taking chunks. Aborting twice, or an unknown id,
// answers true.
TEST_F(SalvaTest, AbortDropsOnlyThatSaveAndItsBytes) {
  std::string a = inizia("a.pdf"), b = inizia("b.pdf", "archive_begin");
  EXPECT_EQ(pezzo(a, b64("half a document")), Risposta::vero());
  EXPECT_EQ(invia(bridge, msg("save_abort", {a})), Risposta::vero());
  EXPECT_EQ(bridge.salvataggiInCorso(), 1u);
  EXPECT_EQ(pezzo(a, b64("more")), Risposta::conErrore("chunk"));
  EXPECT_EQ(finisci(a, dir / "a.pdf"), Risposta::conErrore("missing"));
  EXPECT_FALSE(fs::exists(dir / "a.pdf"));
  // Twice, or an id never given: nothing to do, and no error.
  for (const std::string& id : {a, std::string("nessuno")})
    EXPECT_EQ(invia(bridge, msg("save_abort", {id})), Risposta::vero()) << id;
  EXPECT_EQ(pezzo(b, b64("ok")), Risposta::vero());
  EXPECT_EQ(bridge.salvataggiInCorso(), 1u);
}

TEST_F(SalvaTest, PendingSavesGoWithThePageThatBeganThem) {
  std::string a = inizia("a.pdf"), b = inizia("b.pdf", "archive_begin"), c = inizia("c.pdf");
  EXPECT_EQ(pezzo(a, b64(std::string(1 << 20, 'a'))), Risposta::vero());
  EXPECT_EQ(pezzo(c, b64("panel open")), Risposta::vero());
  desk.rispostaPannello.reset();
  // Sent without waiting, with no preset answer, so the panel stays open while the page goes.
  auto attesa = inviaAsync(bridge, msg("save_finish", {c}));
  ASSERT_EQ(desk.pannelli.size(), 1u);
  // A new page load starts, or the page's process ends.
  bridge.get().abbandonaSalvataggi();
  EXPECT_EQ(bridge.salvataggiInCorso(), 0u);
  // Queued work runs now and must cope with saves that no longer exist.
  desk.eseguiDopo();  // work queued for the dropped saves finds nothing
  for (const auto& id : {a, b}) {
    EXPECT_EQ(pezzo(id, b64("more")), Risposta::conErrore("chunk"));
    EXPECT_EQ(invia(bridge, msg("archive_finish", {id})), Risposta::conErrore("missing"));
  }
  // The save whose panel was open is no longer the page's to lose.
  desk.pannelli[0].scelta(dir / "c.pdf");
  ASSERT_EQ(attesa->size(), 1u);
  EXPECT_EQ(leggi(dir / "c.pdf"), "panel open");
  // The new page saves as before.
  std::string d = inizia("d.pdf");
  EXPECT_EQ(pezzo(d, b64("nuovo")), Risposta::vero());
  EXPECT_EQ(finisci(d, dir / "d.pdf"), Risposta::diTesto((dir / "d.pdf").string()));
}

TEST_F(SalvaTest, AChunkThereIsNoMemoryForIsRefusedAndTheSaveGoesOn) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer ends the process where the allocation would fail";
#else
  std::string id = inizia("doc.pdf");
  ASSERT_EQ(pezzo(id, b64("prima ")), Risposta::vero());
  // 64 MiB of 'A' is valid Base64; within the child's memory limit the chunk must be refused, not
  // abort the process.
  const Messaggio grande = msg("save_chunk", {id, std::string(std::size_t{64} << 20, 'A')});
  const int esito = inFiglioConMemoriaLimitata([&] {
    if (invia(bridge, grande) != Risposta::conErrore("chunk")) return 1;
    if (pezzo(id, b64("dopo")) != Risposta::vero()) return 2;
    desk.rispostaPannello = dir / "doc.pdf";
    return invia(bridge, msg("save_finish", {id})).tipo() == Tipo::Testo ? 0 : 4;
  });
  // Each exit code names the step that failed, so the message explains a nonzero result.
  EXPECT_EQ(esito, 0) << "1: not \"chunk\", 2: the save took no more, 3: no cap, 4: not saved";
  EXPECT_EQ(leggi(dir / "doc.pdf"), "prima dopo");
#endif
}

// Each panel is offered safeName's result, the Downloads folder and a MIME type. The folder comes
// from the test's user-dirs file, $HOME/Scaricati. A name with no extension or an unknown one gets
// no type.
TEST_F(SalvaTest, PanelIsOfferedTheSafeNameDownloadsAndType) {
  desk.rispostaPannello.reset();
  inviaAsync(bridge, msg("save_finish", {inizia("a/b:c?.pdf")}));
  inviaAsync(bridge, msg("save_finish", {inizia("notes")}));
  inviaAsync(bridge, msg("save_finish", {inizia("strano.zzz9")}));
  ASSERT_EQ(desk.pannelli.size(), 3u);
  fs::path download = fs::path(::getenv("HOME")) / "Scaricati";
  EXPECT_EQ(desk.pannelli[0].nome, "a_b_c_.pdf");
  EXPECT_EQ(desk.pannelli[0].cartella, download);
  EXPECT_EQ(desk.pannelli[0].tipo, "application/pdf");
  EXPECT_EQ(desk.pannelli[1].nome, "notes");
  EXPECT_EQ(desk.pannelli[1].tipo, std::nullopt);  // no extension, no filter
  EXPECT_EQ(desk.pannelli[2].tipo, std::nullopt);  // only generic data is known
}

TEST_F(SalvaTest, ExtensionRulesForTheChosenName) {
  scrivi(dir / "taken.pdf", "old");
  struct Caso {
    const char* proposto;
    const char* digitato;
    const char* scritto;
  };
  // A typed name without the proposed extension gets it appended. If that appended name is taken,
  // it is numbered rather than overwritten. A typed name the panel showed as existing is
  // overwritten. The extension matches regardless of case, and a different one is kept with the
  // proposed one added.
  const Caso casi[] = {
      {"report.pdf", "out", "out.pdf"},
      {"report.pdf", "taken", "taken (2).pdf"},  // never replaces a file the panel did not ask about
      {"report.pdf", "taken.pdf", "taken.pdf"},  // the panel asked about this one
      {"report.pdf", "UP.PDF", "UP.PDF"},
      {"report.pdf", "out.txt", "out.txt.pdf"},
      {"notes", "mine", "mine"},
      {"notes", "mine.txt", "mine.txt"},
  };
  for (const auto& c : casi) {
    SCOPED_TRACE(c.digitato);
    std::string id = inizia(c.proposto);
    pezzo(id, b64("new"));
    EXPECT_EQ(finisci(id, dir / c.digitato), Risposta::diTesto((dir / c.scritto).string()));
    EXPECT_EQ(leggi(dir / c.scritto), "new");
  }
}

TEST_F(SalvaTest, PanelAnsweredLaterRepliesOnceAndOtherCommandsGoOn) {
  std::string id = inizia("doc.pdf");
  pezzo(id, b64("uno"));
  auto attesa = inviaAsync(bridge, msg("save_finish", {id}));
  ASSERT_EQ(desk.pannelli.size(), 1u);
  // No reply until the panel answers, and the page can begin other saves and send chunks
  // meanwhile.
  EXPECT_TRUE(attesa->empty());
  // While the sheet is open the page keeps working, and the save is already out of the store.
  std::string altro = inizia("altro.pdf");
  EXPECT_EQ(pezzo(altro, b64("due")), Risposta::vero());
  EXPECT_EQ(pezzo(id, b64("x")), Risposta::conErrore("chunk"));
  desk.pannelli[0].scelta(dir / "doc.pdf");
  ASSERT_EQ(attesa->size(), 1u);
  EXPECT_EQ(attesa->front(), Risposta::diTesto((dir / "doc.pdf").string()));
  EXPECT_EQ(leggi(dir / "doc.pdf"), "uno");
  // Only the first panel answer counts; a later one writes nothing and adds no reply.
  desk.pannelli[0].scelta(dir / "again.pdf");  // a second answer is dropped
  EXPECT_EQ(attesa->size(), 1u);
}

TEST_F(SalvaTest, WriteFailureRepliesWithTheSystemText) {
  std::string id = inizia("doc.pdf");
  Risposta r = finisci(id, dir / "nope" / "doc.pdf");
  // The error text is the system's own message, and the failed save leaves the store.
  EXPECT_EQ(r, Risposta::conErrore("No such file or directory"));
  EXPECT_EQ(bridge.salvataggiInCorso(), 0u);
}

TEST_F(SalvaTest, SavingOverAFileKeepsItsModeAndOverALinkWritesItsFile) {
  scrivi(dir / "privato.pdf", "old");
  ASSERT_EQ(::chmod((dir / "privato.pdf").c_str(), 0600), 0);
  fs::create_directories(dir / "vero");
  scrivi(dir / "vero" / "doc.pdf", "old");
  fs::create_symlink("vero/doc.pdf", dir / "link.pdf");
  for (const char* scelto : {"privato.pdf", "link.pdf"}) {
    std::string id = inizia("doc.pdf");
    pezzo(id, b64(std::string("new ") + scelto));
    EXPECT_EQ(finisci(id, dir / scelto), Risposta::diTesto((dir / scelto).string()));
  }
  struct stat st {};
  ASSERT_EQ(::stat((dir / "privato.pdf").c_str(), &st), 0);
  // Overwriting keeps the permission bits 0600 rather than giving the new file default ones.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(leggi(dir / "privato.pdf"), "new privato.pdf");
  // Saving through a symbolic link keeps the link and writes into its target.
  EXPECT_TRUE(fs::is_symlink(dir / "link.pdf"));
  EXPECT_EQ(leggi(dir / "vero" / "doc.pdf"), "new link.pdf");
}

TEST_F(SalvaTest, APathThatIsNotUtf8RepliesInItsDisplayForm) {
  fs::path cartella = dir / "caf\xE9";
  fs::create_directories(cartella);
  std::string id = inizia("doc.pdf");
  pezzo(id, b64("dati"));
  Risposta r = finisci(id, cartella / "doc.pdf");
  ASSERT_EQ(r.tipo(), Tipo::Testo);
  // The non-UTF-8 byte appears as the replacement sequence in the reply, while the file goes to
  // the real path.
  EXPECT_EQ(r.testo(), dir.string() + "/caf\xEF\xBF\xBD/doc.pdf");
  EXPECT_EQ(leggi(cartella / "doc.pdf"), "dati");  // written where the user chose
}

TEST_F(SalvaTest, SelfTestModeWritesIntoSalvatiWithoutAPanel) {
  // In self-test mode the panel is never shown; files go to dati-prova/salvati beside the result
  // file, numbered when a name repeats.
  env["QUIBRA_SELFTEST"] = (dir / "run" / "result.json").string();
  fs::path salvati = dir / "run" / "dati-prova" / "salvati";
  for (const char* contenuto : {"primo", "secondo"}) {
    std::string id = inizia("report.pdf", "archive_begin");
    pezzo(id, b64(contenuto));
    desk.rispostaPannello.reset();
    Risposta r = invia(bridge, msg("save_finish", {id}));
    EXPECT_EQ(r.tipo(), Tipo::Testo);
  }
  EXPECT_TRUE(desk.pannelli.empty());
  EXPECT_EQ(leggi(salvati / "report.pdf"), "primo");
  EXPECT_EQ(leggi(salvati / "report (2).pdf"), "secondo");
}

TEST_F(SalvaTest, SelfTestFolderThatCannotBeCreated) {
  scrivi(dir / "file", "");
  env["QUIBRA_SELFTEST"] = (dir / "file" / "result.json").string();
  std::string id = inizia("x.pdf");
  Risposta r = invia(bridge, msg("save_finish", {id}));
  EXPECT_EQ(r.tipo(), Tipo::Errore);
  // Failing to create the folder gives an error other than "missing", and the save is still
  // dropped.
  EXPECT_NE(r.testo(), "missing");
  EXPECT_EQ(bridge.salvataggiInCorso(), 0u);
}

}  // namespace
}  // namespace quibra::test
