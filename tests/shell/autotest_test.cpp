#include "selftest/autotest.h"

#include <gtest/gtest.h>

#include "selftest/input.h"

namespace quibra {
namespace {

TEST(Autotest, MinimiseDelayMustBeAWholeNumber) {
  EXPECT_EQ(secondiRiduci("2"), 2.0);
  EXPECT_EQ(secondiRiduci("2.5"), 2.5);
  EXPECT_EQ(secondiRiduci("0"), 0.0);
  for (const char* bad : {"", " 2", "2 ", "2s", "abc", "nan", "inf", "\t1"})
    EXPECT_EQ(secondiRiduci(bad), std::nullopt) << bad;
}

TEST(Autotest, KeyCodesOfTestScripts) {
  EXPECT_NE(keyvalDaCodice(36), 0u);
  EXPECT_NE(keyvalDaCodice(126), 0u);
  EXPECT_NE(keyvalDaCodice(117), keyvalDaCodice(51));
  EXPECT_EQ(keyvalDaCodice(0), 0u);
  EXPECT_EQ(keyvalDaCodice(65535), 0u);
}

}  // namespace
}  // namespace quibra
