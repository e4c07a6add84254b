/*
 * Checks the interface language choice. linguaDa takes a "quibra-lang" string from a preferences
 * object, then the first system locale whose language part is supported, then English. L picks one
 * of four variants by language code.
 */
#include "app/lingua.h"

#include <gtest/gtest.h>

namespace quibra {
namespace {

struct CasoLingua {
  std::optional<std::string> prefs;
  std::vector<std::string> sistema;
  std::string atteso;
};

TEST(LinguaApp, PreferencesThenSystemThenEnglish) {
  // Examples: "es" is unsupported, so with no system languages the result is "en". In
  // {"es_ES.UTF-8", "fr_CH", "de"}, "es" is skipped and "fr_CH" gives "fr". The one-letter "f" and
  // "C" or "POSIX" give English.
  const std::vector<CasoLingua> casi = {
      {R"({"quibra-lang":"de"})", {"fr_FR.UTF-8", "fr"}, "de"},
      {R"({"quibra-lang":"it","x":1})", {}, "it"},
      // Unusable values fall through to the system languages.
      {R"({"quibra-lang":"DE"})", {"fr"}, "fr"},
      {R"({"quibra-lang":"de-CH"})", {"it_IT"}, "it"},
      {R"({"quibra-lang":"es"})", {}, "en"},
      {R"({"quibra-lang":""})", {"de"}, "de"},
      {R"({"quibra-lang":5})", {"de"}, "de"},
      {R"(["quibra-lang","de"])", {"fr"}, "fr"},
      {"not json", {"fr"}, "fr"},
      {"\"de\"", {"it"}, "it"},
      {std::nullopt, {"es_ES.UTF-8", "fr_CH", "de"}, "fr"},
      {std::nullopt, {"zh_CN", "ja"}, "en"},
      {std::nullopt, {"de_CH.UTF-8", "de_CH", "de", "C"}, "de"},
      {std::nullopt, {"C"}, "en"},
      {std::nullopt, {"POSIX"}, "en"},
      {std::nullopt, {}, "en"},
      {std::nullopt, {"f"}, "en"},
  };
  for (const auto& c : casi) {
    EXPECT_EQ(linguaDa(c.prefs, c.sistema), c.atteso) << (c.prefs ? *c.prefs : "<no file>");
  }
}

TEST(LinguaApp, PicksVariantOfInterfaceLanguage) {
  // The variants are passed in the order it, en, de, fr. "IT", "" and the unsupported "es" all
  // give the English one, so only exact lowercase codes pick another variant.
  const std::vector<std::pair<std::string, std::string>> casi = {
      {"it", "I"}, {"en", "E"}, {"de", "D"}, {"fr", "F"}, {"es", "E"}, {"IT", "E"}, {"", "E"}};
  for (const auto& [lang, atteso] : casi) {
    EXPECT_EQ(L(lang, "I", "E", "D", "F"), atteso) << lang;
  }
}

}  // namespace
}  // namespace quibra
