#pragma once
#include <gtk/gtk.h>

#include <string>

namespace quibra {

class AppDelegate;

// The menu bar in the interface language: application, Edit and Window menus.
GMenuModel* creaMenu(const std::string& lang);
// Actions and their Control-key accelerators, acting on the delegate's
// window and web view; once per application.
void installaAzioniMenu(GtkApplication* app, AppDelegate& d);

}  // namespace quibra
