// The two preference keys the host reads itself.
#include "app/preferenze_host.h"

#include <gtest/gtest.h>

namespace quibra {
namespace {

// preferenzaTesto gives a value only for a JSON object whose key holds a string. A repeated key
// keeps its last value, and a leading byte order mark is skipped. A number, an array, unclosed
// text, nesting 100000 deep or no file at all gives nullopt.
TEST(PreferenzeHost, SoloUnaStringaDiUnOggetto) {
  struct Caso {
    std::optional<std::string> testo;
    std::optional<std::string> atteso;
  } casi[] = {
      {R"({"quibra-lang":"de","x":1})", "de"},
      {R"({"quibra-lang":"it","quibra-lang":"fr"})", "fr"},
      {"\xEF\xBB\xBF{\"quibra-lang\":\"en\"}", "en"},
      {R"({"quibra-lang":1})", std::nullopt},
      {R"({"altro":"de"})", std::nullopt},
      {R"(["quibra-lang","de"])", std::nullopt},
      {R"({"quibra-lang":"de")", std::nullopt},
      {std::string(100000, '[') + std::string(100000, ']'), std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const auto& c : casi)
    EXPECT_EQ(preferenzaTesto(c.testo, "quibra-lang"), c.atteso) << c.testo.value_or("(none)");
}

}  // namespace
}  // namespace quibra
