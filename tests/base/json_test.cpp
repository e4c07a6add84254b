// The host's one JSON reader, through the ordered preferences tree: what
// reads, what is refused, and the exact text written back.
#include <gtest/gtest.h>

#include <string>

#include "base/json_lettore.h"
#include "base/json_ordinato.h"

namespace quibra {
namespace {

struct Caso {
  std::string testo;
  const char* scritto;  // nullptr: does not read
};

TEST(JsonOrdinato, LeggeEScriveComeScritto) {
  const Caso casi[] = {
      {R"({"b":1,"a":[true,false,null]})", R"({"a":[true,false,null],"b":1})"},
      // Numbers keep their text, whatever their size.
      {R"([-0,1E5,0.10,123456789012345678901234567890,1e-400])",
       R"([-0,1E5,0.10,123456789012345678901234567890,1e-400])"},
      {" \t\r\n{\"k\" : \"v\" } \n", R"({"k":"v"})"},
      // A key given twice keeps its last value.
      {R"({"a":1,"a":2})", R"({"a":2})"},
      // Escapes read; "/" is written escaped, non-ASCII as UTF-8.
      {R"({"p":"a\/b\u00e8\ud83d\ude00"})", "{\"p\":\"a\\/b\xC3\xA8\xF0\x9F\x98\x80\"}"},
      // Half a surrogate pair does not read in a file.
      {R"(["\ud800x"])", nullptr},
      {R"(["d\ude00"])", nullptr},
      // A byte order mark before the text.
      {"\xEF\xBB\xBF{}", "{}"},
      {"{\"a\":", nullptr},
      {"[1,]", nullptr},
      {"{\"a\" 1}", nullptr},
      {"01", nullptr},
      {"1.", nullptr},
      {"[1] [2]", nullptr},
      {"\"\xFF\"", nullptr},
      {"\"a\nb\"", nullptr},
      {"\"\\x\"", nullptr},
      {"", nullptr},
      {"nul", nullptr},
  };
  for (const auto& c : casi) {
    auto n = leggiJson(c.testo);
    if (!c.scritto) {
      EXPECT_FALSE(n) << c.testo;
      continue;
    }
    ASSERT_TRUE(n) << c.testo;
    EXPECT_EQ(scriviJson(*n), c.scritto) << c.testo;
  }
}

TEST(JsonOrdinato, ProfonditaLimitata) {
  auto annidato = [](int livelli) { return std::string(livelli, '[') + std::string(livelli, ']'); };
  EXPECT_TRUE(leggiJson(annidato(kProfonditaMassima)));
  EXPECT_FALSE(leggiJson(annidato(kProfonditaMassima + 1)));
  // Far deeper than any stack would take, still refused without recursion.
  EXPECT_FALSE(leggiJson(annidato(1000000)));
}

// The reader stops as soon as a builder says stop.
TEST(JsonLettore, UnEventoFermaLaLettura) {
  struct Conta final : EventiJson {
    int eventi = 0;
    int fermaA = 0;
    bool ok() { return ++eventi != fermaA; }
    bool nullo() override { return ok(); }
    bool booleano(bool) override { return ok(); }
    bool numero(std::string_view) override { return ok(); }
    bool testo(std::string) override { return ok(); }
    bool apriOggetto() override { return ok(); }
    bool chiave(std::string) override { return ok(); }
    bool chiudiOggetto() override { return ok(); }
    bool apriLista() override { return ok(); }
    bool chiudiLista() override { return ok(); }
  };
  const std::string testo = R"({"a":[1,"x",null,true],"b":{}})";
  Conta tutto;
  ASSERT_TRUE(leggiEventiJson(testo, tutto));
  for (int k = 1; k <= tutto.eventi; ++k) {
    Conta c;
    c.fermaA = k;
    EXPECT_FALSE(leggiEventiJson(testo, c)) << k;
    EXPECT_EQ(c.eventi, k);
  }
}

}  // namespace
}  // namespace quibra
