#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include "shell/menu_contestuale.h"
#include "shell/scelta_tema.h"

namespace quibra {
namespace {

// A context menu as WebKit builds it, described by letters: the result is
// the letters of the items that stay. "|" is a separator.
std::string tenute(const std::string& menu, bool debug) {
  std::vector<VoceContesto> voci;
  for (char c : menu) {
    switch (c) {
      case '|':
        voci.push_back({WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION, true});
        break;
      case 'x':
        voci.push_back({WEBKIT_CONTEXT_MENU_ACTION_CUT, false});
        break;
      case 'c':
        voci.push_back({WEBKIT_CONTEXT_MENU_ACTION_COPY, false});
        break;
      case 'v':
        voci.push_back({WEBKIT_CONTEXT_MENU_ACTION_PASTE, false});
        break;
      case 'a':
        voci.push_back({WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL, false});
        break;
      case 's':
        voci.push_back({WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS, false});
        break;
      case 'i':
        voci.push_back({WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT, false});
        break;
      case 'd':
        voci.push_back({WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK, false});
        break;
      case 'w':
        voci.push_back({WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW, false});
        break;
      case 'b':
        voci.push_back({WEBKIT_CONTEXT_MENU_ACTION_GO_BACK, false});
        break;
      case 'r':
        voci.push_back({WEBKIT_CONTEXT_MENU_ACTION_RELOAD, false});
        break;
      case 'm':
        voci.push_back({WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK, false});
        break;
      case 'u':
        voci.push_back({WEBKIT_CONTEXT_MENU_ACTION_CUSTOM, false});
        break;
      default:
        ADD_FAILURE() << c;
    }
  }
  const std::vector<bool> t = vociContestoTenute(voci, debug);
  EXPECT_EQ(t.size(), voci.size());
  std::string r;
  for (std::size_t i = 0; i < t.size(); ++i)
    if (t[i]) r += menu[i];
  return r;
}

TEST(MenuContestuale, OnlyEditingItemsAndTidySeparators) {
  struct Caso {
    std::string menu;
    bool debug;
    std::string attese;
  };
  const std::vector<Caso> casi = {
      // A link: nothing that fetches or opens it stays.
      {"wd|c", false, "c"},
      {"br|i", false, ""},
      {"br|i", true, "i"},
      // An image: saving it is a download.
      {"m|c", false, "c"},
      // A text field with a misspelled word.
      {"ss|xcv|a|i", false, "ss|xcv|a"},
      {"ss|xcv|a|i", true, "ss|xcv|a|i"},
      // Separators never lead, trail or double up around removed groups.
      {"|wd||xc|r|", false, "xc"},
      {"xc|r|a", false, "xc|a"},
      {"u", false, ""},
      {"", false, ""},
  };
  for (const auto& c : casi) EXPECT_EQ(tenute(c.menu, c.debug), c.attese) << c.menu << " debug " << c.debug;
}

TEST(Tema, PreferenceThenDesktopScheme) {
  struct Caso {
    std::optional<std::string> pref;
    std::optional<unsigned> schema;
    bool temaScuro;
    bool atteso;
  };
  const std::vector<Caso> casi = {
      {"light", 1u, true, false},  // light under a dark desktop and a dark theme
      {"dark", 2u, false, true},
      {"Dark", std::nullopt, true, true},  // not a preference: the dark theme decides
      {"Dark", std::nullopt, false, false},
      {std::nullopt, 1u, false, true},
      {std::nullopt, 2u, true, false},
      {std::nullopt, 0u, true, true},  // no preference from the portal: the theme decides
      {std::nullopt, 0u, false, false},
      {"", std::nullopt, false, false},
  };
  for (const auto& c : casi)
    EXPECT_EQ(sceltaScuro(c.pref, c.schema, c.temaScuro), c.atteso)
        << c.pref.value_or("(none)") << " " << (c.schema ? int(*c.schema) : -1) << " " << c.temaScuro;
}

TEST(Tema, GtkThemeNameAndVariant) {
  struct Caso {
    std::string testo, nome;
    bool scuro;
  };
  const std::vector<Caso> casi = {
      {"Adwaita", "Adwaita", false},       {"Adwaita:dark", "Adwaita", true},
      {"Adwaita-dark", "Adwaita", true},   {"Yaru-Dark", "Yaru", true},
      {"Adwaita:light", "Adwaita", false}, {"Darkling", "Darkling", false},
      {"-dark", "-dark", false},           {"", "", false},
  };
  for (const auto& c : casi) {
    const TemaGtk t = leggiTemaGtk(c.testo);
    EXPECT_EQ(t.nome, c.nome) << c.testo;
    EXPECT_EQ(t.scuro, c.scuro) << c.testo;
  }
}

}  // namespace
}  // namespace quibra
