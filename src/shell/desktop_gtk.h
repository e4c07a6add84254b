#pragma once
// The bridge's desktop interface on GTK, GIO and WebKitGTK.
#include "bridge/desktop.h"

namespace quibra {

class Finestra;

class DesktopGtk : public Desktop {
 public:
  // The window it acts on must outlive it.
  explicit DesktopGtk(Finestra& finestra) : finestra_(finestra) {}
  void savePanel(const std::string& proposedName, const std::optional<std::filesystem::path>& initialFolder,
                 const std::optional<std::string>& contentType, Scelta chosen) override;
  void openURI(const std::string& uri) override;
  Errore trash(const std::filesystem::path& file) override;
  void refreshTheme() override;
  void later(std::function<void()> fn) override;

 private:
  Finestra& finestra_;
};

// Opens a URI with the user's default handler (the desktop portal when sandboxed).
void apriConSistema(const std::string& uri);

}  // namespace quibra
