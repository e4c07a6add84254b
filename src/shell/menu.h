#pragma once
#include <gtk/gtk.h>

#include <string>

namespace quibra {

// The menu bar in the interface language: application, Edit and Window menus.
GMenuModel* creaMenu(const std::string& lang);
// Actions and their Control-key accelerators; once per application.
void installaAzioniMenu(GtkApplication* app);

}  // namespace quibra
