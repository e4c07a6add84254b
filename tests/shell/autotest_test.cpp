/*
 * Checks three parsers used by the self-test scripts. The minimise delay is read from text
 * independently of the process's numeric locale, and anything with spaces, units or non-finite
 * words is refused. Script coordinates are turned into bounded integer pixels, and numeric key
 * codes are mapped to key values.
 */
#include "selftest/autotest.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "selftest/input.h"

namespace quibra {
namespace {

TEST(Autotest, MinimiseDelayMustBeAWholeNumber) {
  EXPECT_EQ(secondiRiduci("2"), 2.0);
  EXPECT_EQ(secondiRiduci("2.5"), 2.5);
  EXPECT_EQ(secondiRiduci("0"), 0.0);
  // Leading or trailing whitespace, unit suffixes, and the words strtod would accept as NaN or
  // infinity are all refused.
  for (const char* bad : {"", " 2", "2 ", "2s", "abc", "nan", "inf", "\t1"})
    EXPECT_EQ(secondiRiduci(bad), std::nullopt) << bad;
}

// A locale that writes "2,5": compiled into a scratch folder, so no system
// locale needs to be installed (only the definitions of Debian's "locales").
TEST(Autotest, MinimiseDelayIgnoresTheUsersLocale) {
  // mkdtemp overwrites the trailing XXXXXX in place, so the buffer must be writable, not a string
  // literal.
  char modello[] = "/tmp/quibra-locale-XXXXXX";
  ASSERT_NE(::mkdtemp(modello), nullptr);
  const std::string dir = modello;
  const std::string cmd = "localedef -i de_DE -f UTF-8 " + dir + "/de_DE.UTF-8 >/dev/null 2>&1";
  const bool fatto = std::system(cmd.c_str()) == 0;
  ::setenv("LOCPATH", dir.c_str(), 1);
  const bool tedesco = fatto && std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  ::unsetenv("LOCPATH");
  std::system(("rm -rf " + dir).c_str());
  if (!tedesco) GTEST_SKIP() << "localedef could not make de_DE.UTF-8 (Debian package locales)";
  // Checks that the locale really took hold: strtod now stops at the '.', so "2.5" reads as 2.0.
  EXPECT_EQ(std::strtod("2.5", nullptr), 2.0) << "the locale writes its own decimal separator";
  EXPECT_EQ(secondiRiduci("2.5"), 2.5);
  EXPECT_EQ(secondiRiduci("0.25"), 0.25);
  // The comma form is refused even though the active locale writes it that way.
  EXPECT_EQ(secondiRiduci("2,5"), std::nullopt);
  // Restores the C numeric locale so later tests in the process parse as usual.
  std::setlocale(LC_NUMERIC, "C");
}

TEST(Autotest, ScriptCoordinatesBecomeDefinedPixels) {
  // Shows the rule: truncation toward zero (12.7 → 12, -3.5 → -3), clamping to ±1000000, and 0 for
  // infinity and NaN.
  const std::vector<std::pair<double, int>> casi = {
      {12.7, 12},       {-3.5, -3},         {0, 0},
      {1e300, 1000000}, {-1e300, -1000000}, {std::numeric_limits<double>::infinity(), 0},
      {std::nan(""), 0}};
  for (const auto& [c, atteso] : casi) EXPECT_EQ(pixelDa(c), atteso) << c;
}

TEST(Autotest, KeyCodesOfTestScripts) {
  EXPECT_NE(keyvalDaCodice(36), 0u);
  EXPECT_NE(keyvalDaCodice(126), 0u);
  EXPECT_NE(keyvalDaCodice(117), keyvalDaCodice(51));
  // Codes 0 and 65535 map to no key and give 0.
  EXPECT_EQ(keyvalDaCodice(0), 0u);
  EXPECT_EQ(keyvalDaCodice(65535), 0u);
}

}  // namespace
}  // namespace quibra
