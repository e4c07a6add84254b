#pragma once
// Which variant, light or dark, the window takes: pure decisions over the
// preference, the desktop's colour scheme and the GTK theme in use, so they
// can be tested without a display.
#include <optional>
#include <string>

namespace quibra {

// The desktop's colour scheme as the settings portal gives it
// (org.freedesktop.appearance color-scheme): 1 dark, 2 light, 0 no
// preference; nullopt when there is no portal.
// temaDesktopScuro: the GTK theme the desktop set is a dark one.
bool sceltaScuro(const std::optional<std::string>& preferenza, std::optional<unsigned> schemaDesktop,
                 bool temaDesktopScuro);

// A GTK theme as GTK_THEME or gtk-theme-name gives it ("Adwaita:dark",
// "Adwaita-dark", "Yaru"): the theme's own name and whether it is the dark
// variant.
struct TemaGtk {
  std::string nome;
  bool scuro = false;
};
TemaGtk leggiTemaGtk(const std::string& testo);

}  // namespace quibra
