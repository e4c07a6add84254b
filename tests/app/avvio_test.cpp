#include "app/avvio.h"

#include <gtest/gtest.h>

#include "quibra/config.h"

namespace quibra {
namespace {

TEST(Avvio, TokensAreFreshLowerHex) {
  auto a = creaGettone(), b = creaGettone();
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b);
  for (const auto& t : {*a, *b}) {
    EXPECT_EQ(t.size(), 48u);
    EXPECT_EQ(t.find_first_not_of("0123456789abcdef"), std::string::npos) << t;
  }
}

TEST(Avvio, SiteBaseOverrideOnlyForLoopback) {
  struct Caso {
    std::optional<std::string> sito;
    std::string atteso;
  };
  const std::vector<Caso> casi = {
      {std::nullopt, QUIBRA_SITE_BASE},
      {"http://127.0.0.1:9000", "http://127.0.0.1:9000"},
      {"http://127.0.0.1:9000/", "http://127.0.0.1:9000/"},
      {"http://localhost:9000", QUIBRA_SITE_BASE},
      {"https://127.0.0.1:9000", QUIBRA_SITE_BASE},
      {"http://127.0.0.1", QUIBRA_SITE_BASE},
      {"", QUIBRA_SITE_BASE},
  };
  for (const auto& c : casi) {
    std::map<std::string, std::string> vars;
    if (c.sito) vars["QUIBRA_SITO"] = *c.sito;
    EXPECT_EQ(sceltaSiteBase(Ambiente(vars)), c.atteso);
  }
}

}  // namespace
}  // namespace quibra
