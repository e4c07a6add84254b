#pragma once
// The window's theme from the preferences key "quibra-theme", kept in step
// with the desktop's colour scheme and GTK theme.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <optional>

namespace quibra {

class Tema {
 public:
  explicit Tema(std::filesystem::path prefsFile);
  ~Tema();
  Tema(const Tema&) = delete;
  Tema& operator=(const Tema&) = delete;

  // Applies the light or dark variant and the background colours to the
  // window (and its web view), as the preferences file asks; nothing when
  // window is null. The two are remembered, so that a change of the
  // desktop's scheme or theme applies it again.
  void aspettoFinestra(GtkWidget* window, WebKitWebView* web);

 private:
  std::optional<unsigned> schemaDesktop();
  void seguiDesktop(GtkSettings* s);
  void temaSopra(GtkCssProvider* tema);
  void riapplica();

  const std::filesystem::path prefsFile_;
  GDBusConnection* bus_ = nullptr;
  bool busCercato_ = false;
  // The desktop's colour scheme from the settings portal, read once and then
  // kept up to date by the portal's change signal.
  bool schemaLetto_ = false;
  std::optional<unsigned> schema_;
  // What the desktop asked for before we changed anything.
  std::optional<bool> predefinitoScuro_;
  GtkCssProvider* colori_ = nullptr;  // the window's background
  GtkCssProvider* sopra_ = nullptr;   // the variant laid over the desktop's theme
  guint iscrizione_ = 0;              // the portal's SettingChanged
  GtkSettings* impostazioni_ = nullptr;
  gulong cambioTema_ = 0;  // notify::gtk-theme-name
  GWeakRef finestra_;
  GWeakRef vista_;
};

}  // namespace quibra
