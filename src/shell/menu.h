#pragma once
#include <gtk/gtk.h>

namespace quibra {

// The menu bar in the interface language: application, Edit and Window menus.
GMenuModel* creaMenu();
// Actions and their Control-key accelerators; once per application.
void installaAzioniMenu(GtkApplication* app);

}  // namespace quibra
