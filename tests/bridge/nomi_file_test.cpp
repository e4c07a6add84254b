#include "bridge/nomi_file.h"

#include "base/unicode.h"
#include "comune.h"

namespace quibra::test {
namespace {

std::string ripeti(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

TEST(SafeName, Table) {
  struct Caso {
    std::string in, out;
  };
  const Caso casi[] = {
      {"", "documento.pdf"},
      {"  .. . ", "documento.pdf"},
      {"a/b:c?.pdf", "a_b_c_.pdf"},
      {"\\*\"<>|x.pdf", "______x.pdf"},
      {"  ..report.pdf.. ", "report.pdf"},
      {"my report .v2.pdf", "my report .v2.pdf"},
      {"a\tb\nc\x7f.pdf", "a_b_c_.pdf"},
      {"a\xE2\x80\x8B"
       "b\xE2\x80\x8E"
       "c\xEF\xBB\xBF.pdf",
       "a_b_c_.pdf"},       // U+200B, U+200E, U+FEFF (Cf)
      {"\xC2\x85x", "_x"},  // U+0085 (Cc)
      {std::string("a\0b", 3), "a_b"},
      {"e\xCC\x81.pdf", "e\xCC\x81.pdf"},  // a combining accent is kept
      {"bad\xFF\xFE.pdf", "bad__.pdf"},    // bytes that are not UTF-8
      {"\xE2\x80\x8B", "_"},
      {".hidden", "hidden"},
      {"/", "_"},
  };
  for (const auto& c : casi) EXPECT_EQ(safeName(c.in), c.out) << c.in;
}

TEST(SafeName, LengthLimits) {
  // 200 characters ending in ".pdf": the first 176 of the base, then ".pdf".
  std::string base196 = ripeti("abcd", 49);
  EXPECT_EQ(safeName(base196 + ".pdf"), base196.substr(0, 176) + ".pdf");
  // 200 characters without a full stop: the first 180.
  std::string n200 = ripeti("x", 200);
  EXPECT_EQ(safeName(n200), n200.substr(0, 180));
  // Exactly 180 is not shortened.
  std::string n180 = ripeti("y", 176) + ".pdf";
  EXPECT_EQ(safeName(n180), n180);
  // Cut between user-perceived characters: never between a letter and its accent.
  std::string r = safeName(ripeti("e\xCC\x81", 100));
  EXPECT_EQ(r.size() % 3, 0u);
  EXPECT_TRUE(r.ends_with("e\xCC\x81"));
  EXPECT_EQ(contaGrafemi(safeName(ripeti("\xF0\x9F\x91\x8D", 50) + ".pdf")),
            54u);  // 4-byte emoji, under the byte limit
}

TEST(SafeName, LongExtensionStillGivesAVisibleNameOfAtMost180) {
  for (int e : {177, 178, 179, 180, 181, 250}) {
    std::string nome = "report." + ripeti("z", e);
    std::string r = safeName(nome);
    SCOPED_TRACE(e);
    EXPECT_FALSE(r.empty());
    EXPECT_LE(contaGrafemi(r), 180u);
    EXPECT_NE(r[0], '.');  // never a hidden ".ext" name
    EXPECT_EQ(r.substr(0, 1), "r");
  }
  // An extension of 178 still keeps one character of the base.
  EXPECT_EQ(safeName("report." + ripeti("z", 178)), "r." + ripeti("z", 178));
}

TEST(SafeName, StaysWithinTheFileSystemsByteLimit) {
  // 180 characters of two or three bytes each exceed Linux's 255-byte names.
  for (const std::string c : {"\xC3\xA8", "\xE6\x97\xA5", "\xF0\x9F\x93\x84"}) {
    std::string r = safeName(ripeti(c, 179) + ".pdf");
    SCOPED_TRACE(c);
    EXPECT_LE(r.size(), kMaxByteNome);
    EXPECT_TRUE(r.ends_with(".pdf"));
    EXPECT_TRUE(utf8Valido(r));  // cut between characters, never inside one
  }
  EXPECT_EQ(safeName(ripeti("\xC3\xA8", 100) + ".pdf"), ripeti("\xC3\xA8", 100) + ".pdf");  // 204 bytes: fits
}

TEST_F(BridgeTest, UniqueURLNumbersFromTwo) {
  EXPECT_EQ(uniqueURL(dir, "report.pdf"), dir / "report.pdf");
  scrivi(dir / "report.pdf", "");
  EXPECT_EQ(uniqueURL(dir, "report.pdf"), dir / "report (2).pdf");
  scrivi(dir / "report (2).pdf", "");
  EXPECT_EQ(uniqueURL(dir, "report.pdf"), dir / "report (3).pdf");
  // No extension; a folder and a dangling link count as taken.
  fs::create_directory(dir / "notes");
  EXPECT_EQ(uniqueURL(dir, "notes"), dir / "notes (2)");
  fs::create_symlink(dir / "missing-target", dir / "a.tar.gz");
  EXPECT_EQ(uniqueURL(dir, "a.tar.gz"), dir / "a.tar (2).gz");
}

TEST(DividiNome, ExtensionRule) {
  struct Caso {
    const char* nome;
    const char* base;
    const char* ext;
    bool ha;
  };
  const Caso casi[] = {{"report.pdf", "report", "pdf", true},
                       {"a.tar.gz", "a.tar", "gz", true},
                       {"notes", "notes", "", false},
                       {".bashrc", ".bashrc", "", false},
                       {"x.", "x", "", true},
                       {"", "", "", false}};
  for (const auto& c : casi) {
    auto d = dividiNome(c.nome);
    EXPECT_EQ(d.base, c.base) << c.nome;
    EXPECT_EQ(d.ext, c.ext) << c.nome;
    EXPECT_EQ(d.haEstensione, c.ha) << c.nome;
  }
}

TEST(Unicode, GraphemeClustersAndNfc) {
  EXPECT_EQ(contaGrafemi("e\xCC\x81"
                         "1"),
            2u);
  EXPECT_EQ(contaGrafemi("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"),
            1u);  // ZWJ family
  EXPECT_EQ(contaGrafemi("\xF0\x9F\x87\xAE\xF0\x9F\x87\xB9\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7"),
            2u);  // two flags
  EXPECT_EQ(contaGrafemi("a\xFF"
                         "b"),
            3u);
  EXPECT_EQ(nfc("e\xCC\x81"), "\xC3\xA9");
  EXPECT_FALSE(nfc("\xFF"));
  EXPECT_EQ(minuscolo("PDF.\xC3\x89"), "pdf.\xC3\xA9");
}

}  // namespace
}  // namespace quibra::test
