#include "shell/testi.h"

#include <gtest/gtest.h>

#include <string>

#include "bridge/file_aperti.h"

namespace quibra {
namespace {

// Every text has its four variants, and none is a copy of the English one
// left untranslated; any other language reads English.
TEST(TestiShell, OgniTestoInQuattroLingue) {
  for (int i = 0; i < static_cast<int>(Testo::Numero); ++i) {
    const auto t = static_cast<Testo>(i);
    const std::string en = testo(t, "en");
    EXPECT_FALSE(en.empty()) << i;
    for (const char* lang : {"it", "de", "fr"}) {
      const std::string v = testo(t, lang);
      EXPECT_FALSE(v.empty()) << i << " " << lang;
      EXPECT_NE(v, en) << i << " " << lang;
    }
    EXPECT_EQ(testo(t, "es"), en) << i;
    EXPECT_EQ(testo(t, ""), en) << i;
  }
}

TEST(TestiShell, SceltaDellaLingua) {
  EXPECT_EQ(testo(Testo::LavoroInCorso, "it"), "Un lavoro è in corso");
  EXPECT_EQ(testo(Testo::LavoroInCorso, "en"), "A job is in progress");
  EXPECT_EQ(testo(Testo::LavoroInCorso, "de"), "Eine Aufgabe läuft gerade");
  EXPECT_EQ(testo(Testo::LavoroInCorso, "fr"), "Un travail est en cours");
}

// The alert for a file over the bound names the bound itself: 2^30 bytes,
// written with the binary unit (GiB, in French Gio), not 1 GB (10^9 bytes).
TEST(TestiShell, LimiteDimensioneNomina1GiB) {
  ASSERT_EQ(kFileApertoMax, std::uint64_t{1} << 30);
  for (const char* lang : {"it", "en", "de"})
    EXPECT_NE(testo(Testo::LimiteDimensione, lang).find(" 1 GiB."), std::string::npos) << lang;
  EXPECT_NE(testo(Testo::LimiteDimensione, "fr").find(" 1 Gio."), std::string::npos);
}

}  // namespace
}  // namespace quibra
