/*
 * Tests the shell's pure rules. These cover whether a URL is loaded, cancelled or handed to the
 * desktop, given whether a link click led to it and the server's port. They also cover which
 * sender origin is trusted, and how the window state survives a key file round trip or is rejected
 * when damaged.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "shell/regole_navigazione.h"
#include "shell/stato_finestra.h"

namespace quibra {
namespace {

TEST(Navigazione, DecisionByUrlTypeAndPort) {
  struct Caso {
    std::string url;
    bool link;
    SceltaNavigazione attesa;
  };
  const auto C = SceltaNavigazione::Consenti, A = SceltaNavigazione::Annulla,
             F = SceltaNavigazione::ApriFuori;
  const std::vector<Caso> casi = {
      {"http://127.0.0.1:8757/?k=abc", false, C},
      {"http://127.0.0.1:8757/assets/x.js", true, C},
      {"https://127.0.0.1:8757/", false, C},  // the scheme is not examined for our own host and port
      {"http://127.0.0.1:8758/", false, A},
      {"http://localhost:8757/", false, A},
      {"http://127.0.0.1/", false, A},
      {"about:blank", false, C},
      {"blob:http://127.0.0.1:8757/0b8e-11", false, C},
      {"data:text/html,hi", false, C},
      {"https://example.com/x", true, F},
      {"https://example.com/x", false, A},
      {"mailto:a@b.c", true, F},
      {"mailto:a@b.c", false, A},
      {"http://example.com/", true, A},
      {"file:///etc/passwd", true, A},
      {"javascript:alert(1)", true, A},
      {"", false, A},
      {"not a url", true, A},
  };
  // 8757 is the server port in every row, so 8758 counts as a foreign port.
  for (const auto& c : casi) EXPECT_EQ(decidiNavigazione(c.url, c.link, 8757), c.attesa) << c.url;
}

// Stricter than navigation: the scheme must be http, and "https" at the same host and port is
// rejected.
TEST(Navigazione, TrustedSenderOriginOnly) {
  EXPECT_TRUE(origineFidata("http://127.0.0.1:8757/", 8757));
  EXPECT_TRUE(origineFidata("http://127.0.0.1:8757/index.html?x#y", 8757));
  EXPECT_FALSE(origineFidata("http://127.0.0.1:8758/", 8757));
  EXPECT_FALSE(origineFidata("https://127.0.0.1:8757/", 8757));
  EXPECT_FALSE(origineFidata("http://localhost:8757/", 8757));
  EXPECT_FALSE(origineFidata("about:blank", 8757));
  EXPECT_FALSE(origineFidata("", 8757));
}

TEST(StatoFinestra, KeyFileRoundTripAndDamage) {
  // The process id keeps concurrent runs from sharing a directory.
  auto dir = std::filesystem::temp_directory_path() / ("quibra-stato-" + std::to_string(::getpid()));
  // The "sub" folder does not exist yet, so the first write must create it.
  auto file = dir / "sub/finestra.ini";
  EXPECT_EQ(leggiStatoFinestra(file), std::nullopt);
  // A negative position is stored and read back unchanged.
  StatoFinestra s{10, -20, 1000, 700, true, true};
  ASSERT_TRUE(scriviStatoFinestra(file, s));
  EXPECT_EQ(leggiStatoFinestra(file), s);
  StatoFinestra senzaPosizione{0, 0, 800, 600, false, false};
  ASSERT_TRUE(scriviStatoFinestra(file, senzaPosizione));
  EXPECT_EQ(leggiStatoFinestra(file), senzaPosizione);
  // Sizes below the window's minimum or garbage are not restored.
  for (const char* bad : {"[Quibra]\nlarghezza=100\naltezza=100\n", "garbage", "[Quibra]\nlarghezza=x\n"}) {
    // Overwrites the saved state with damaged text. Each sample must read back as no state rather
    // than a partial one.
    FILE* f = std::fopen(file.c_str(), "w");
    std::fputs(bad, f);
    std::fclose(f);
    EXPECT_EQ(leggiStatoFinestra(file), std::nullopt) << bad;
  }
  // Removes the whole per-process directory, including the created "sub".
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace quibra
