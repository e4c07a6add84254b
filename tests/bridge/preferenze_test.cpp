/*
 * Tests the three preference commands on a file named by QUIBRA_PREFS_FILE. prefs_load returns the
 * file's text, or the empty reply when it is missing or not UTF-8. prefs_save writes the page's
 * text unchanged. prefs_merge takes a JSON object of changes: a string sets its key, null removes
 * it, and any other value is ignored. It then rewrites the whole file compact, with keys sorted.
 * desk.temi rises with each successful write and stays put when a change is refused or writing
 * fails.
 */
#include "base/json_ordinato.h"
#include "comune.h"

namespace quibra::test {
namespace {

using Tipo = Risposta::Tipo;

class PreferenzeTest : public BridgeTest {
 protected:
  void SetUp() override {
    BridgeTest::SetUp();
    // The folders above this file do not exist yet, so the first write must create them.
    file = dir / "nuova" / "cartella" / "preferenze.json";
    env["QUIBRA_PREFS_FILE"] = file.string();
  }
  Risposta unisci(const std::string& testo) { return invia(bridge, msg("prefs_merge", {testo})); }
  fs::path file;
};

TEST_F(PreferenzeTest, MergeWritesExactBytes) {
  EXPECT_EQ(invia(bridge, msg("prefs_load")), Risposta::vuota());
  EXPECT_EQ(unisci(R"({"quibra-theme":"dark"})"), Risposta::vero());
  // Written with no spaces and no trailing newline, so the file bytes can be compared exactly.
  EXPECT_EQ(leggi(file), R"({"quibra-theme":"dark"})");
  EXPECT_EQ(desk.temi, 1);

  // In the stored text, "/" is written as "\/", quotes, backslashes and tabs are escaped, and
  // non-ASCII characters stay raw UTF-8.
  EXPECT_EQ(unisci(R"({"z":"a/b","B":"ü€😀","a":"tab\there \"q\" \\","quibra-lang":"de"})"), Risposta::vero());
  EXPECT_EQ(
      leggi(file),
      "{\"B\":\"ü€😀\",\"a\":\"tab\\there \\\"q\\\" \\\\\",\"quibra-lang\":\"de\",\"quibra-theme\":\"dark\","
      "\"z\":\"a\\/b\"}");
  // Keys in UTF-8 byte order: upper case before lower case before non-ASCII.
  EXPECT_EQ(unisci(R"({"é":"1","Z":"2","b":"3"})"), Risposta::vero());
  EXPECT_TRUE(leggi(file).starts_with(R"({"B":)"));
  EXPECT_TRUE(leggi(file).ends_with(R"("z":"a\/b","é":"1"})"));
}

TEST_F(PreferenzeTest, NullRemovesAndOtherValuesAreIgnored) {
  fs::create_directories(file.parent_path());
  scrivi(
      file,
      R"({"keep":1.50,"big":12345678901234567890123,"n":-0.0e0,"o":{"y":[1,"/"],"x":null},"s":"v","t":true})");
  // s and the absent key are removed, and t becomes a string. num, bool, obj and arr are not
  // strings, so they change nothing.
  EXPECT_EQ(unisci(R"({"s":null,"absent":null,"num":3,"bool":false,"obj":{"a":"b"},"arr":["x"],"t":"now"})"),
            Risposta::vero());
  // Stored non-string values keep their written form; nested keys sorted too.
  EXPECT_EQ(
      leggi(file),
      R"({"big":12345678901234567890123,"keep":1.50,"n":-0.0e0,"o":{"x":null,"y":[1,"\/"]},"t":"now"})");
}

TEST_F(PreferenzeTest, EmptyChangeStillRewritesSortedAndCompact) {
  fs::create_directories(file.parent_path());
  scrivi(file, "{ \"b\" : \"1\" ,\n \"a\" : \"2\" }\n");
  // Even with no changes, the file is rewritten in compact, sorted form.
  EXPECT_EQ(unisci("{}"), Risposta::vero());
  EXPECT_EQ(leggi(file), R"({"a":"2","b":"1"})");
}

TEST_F(PreferenzeTest, DamagedOrNonObjectFileIsRepaired) {
  fs::create_directories(file.parent_path());
  // Truncated JSON, a non-object, empty text, a leading byte-order mark and invalid UTF-8 all read
  // as an empty object, so only the new key remains.
  for (const char* guasto : {"{\"a\":", "[1,2]", "\"text\"", "42", "", "\xEF\xBB\xBF{", "{\"a\":\"\xFF\"}"}) {
    scrivi(file, guasto);
    EXPECT_EQ(unisci(R"({"k":"v"})"), Risposta::vero()) << guasto;
    EXPECT_EQ(leggi(file), R"({"k":"v"})") << guasto;
  }
}

TEST_F(PreferenzeTest, ChangesThatAreNotAnObjectAreRefused) {
  fs::create_directories(file.parent_path());
  scrivi(file, "untouched");
  // Any change text that is not exactly one JSON object gives "json", and so does a missing
  // argument. The file stays as it was.
  for (const char* cattivo :
       {"[]", "42", "\"x\"", "null", "not json", "", "{\"a\":\"b\"} x", "{\"a\":\"b\",}", "{\"a\":\"\xFF\"}"})
    EXPECT_EQ(unisci(cattivo), Risposta::conErrore("json")) << cattivo;
  EXPECT_EQ(invia(bridge, msg("prefs_merge")), Risposta::conErrore("json"));
  EXPECT_EQ(leggi(file), "untouched");
  EXPECT_EQ(desk.temi, 0);
}

TEST_F(PreferenzeTest, DeepNestingIsRefusedNotACrash) {
  std::string profondo = "{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
  // Nesting this deep in the change is refused with "json". In the stored file it counts as damage
  // and is replaced.
  EXPECT_EQ(unisci(profondo), Risposta::conErrore("json"));
  fs::create_directories(file.parent_path());
  scrivi(file, profondo);
  EXPECT_EQ(unisci(R"({"k":"v"})"), Risposta::vero());
  EXPECT_EQ(leggi(file), R"({"k":"v"})");
}

TEST_F(PreferenzeTest, SaveKeepsThePagesTextByteForByte) {
  const std::string testo = "not json at all / ü\n\ttrailing  ";
  // The text is not parsed, so even non-JSON is stored and returned byte for byte.
  EXPECT_EQ(invia(bridge, msg("prefs_save", {testo})), Risposta::vero());
  EXPECT_EQ(leggi(file), testo);
  EXPECT_EQ(invia(bridge, msg("prefs_load")), Risposta::diTesto(testo));
  EXPECT_EQ(desk.temi, 1);
  // A damaged file is replaced whole by the next save.
  EXPECT_EQ(invia(bridge, msg("prefs_save", {""})), Risposta::vero());
  EXPECT_EQ(leggi(file), "");
  EXPECT_EQ(invia(bridge, msg("prefs_load")), Risposta::diTesto(""));
}

TEST_F(PreferenzeTest, LoadOfAFileThatIsNotUtf8IsEmpty) {
  fs::create_directories(file.parent_path());
  scrivi(file, "{\"a\":\"\xFF\"}");
  // A stored file that is not valid UTF-8 loads as the empty reply, not as an error.
  EXPECT_EQ(invia(bridge, msg("prefs_load")), Risposta::vuota());
}

TEST_F(PreferenzeTest, WriteFailuresReplyWithTheSystemTextAndLeaveTheFile) {
  // A regular file stands where a folder is needed, so creating the parent fails for both save and
  // merge.
  scrivi(dir / "blocco", "");
  env["QUIBRA_PREFS_FILE"] = (dir / "blocco" / "p.json").string();
  Risposta s = invia(bridge, msg("prefs_save", {"{}"}));
  Risposta m = unisci("{}");
  EXPECT_EQ(s.tipo(), Tipo::Errore);
  EXPECT_EQ(m.tipo(), Tipo::Errore);
  EXPECT_EQ(desk.temi, 0);
  // The preferences path is a folder: the atomic write fails and the folder stays.
  env["QUIBRA_PREFS_FILE"] = dir.string();
  EXPECT_EQ(unisci(R"({"a":"b"})").tipo(), Tipo::Errore);
  EXPECT_TRUE(fs::is_directory(dir));
}

TEST(ErroreScript, IsValidJsonWhateverTheDescription) {
  for (const std::string d :
       {"plain", "a \"quoted\" \\ back", "line\nbreak\t\x01", "path/x ü", "bad\xFF byte"}) {
    std::string r = erroreScriptJson(d);
    SCOPED_TRACE(r);
    EXPECT_TRUE(r.starts_with("{\"error\": \""));
    // Parsed with exceptions off: is_discarded marks text that is not valid JSON.
    auto j = nlohmann::json::parse(r, nullptr, false);
    ASSERT_FALSE(j.is_discarded());
    // With an invalid byte only validity is checked, since the decoded text cannot equal the
    // input.
    if (d.find('\xFF') == std::string::npos) {
      EXPECT_EQ(j["error"], d);
    }
  }
  EXPECT_EQ(erroreScriptJson("x \"y\""), R"({"error": "x \"y\""})");
}

}  // namespace
}  // namespace quibra::test
