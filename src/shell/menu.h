#pragma once
#include <gtk/gtk.h>

#include <string>

namespace quibra {

class Finestra;
class Uscita;
class VistaWeb;

// The menu bar in the interface language: application, Edit and Window menus.
GMenuModel* creaMenu(const std::string& lang);
// Actions and their Control-key accelerators, acting on the window and the
// web view; once per application. The three must outlive the application.
void installaAzioniMenu(GtkApplication* app, Finestra& finestra, VistaWeb& vista, Uscita& uscita);

}  // namespace quibra
