#pragma once
// The bridge's desktop interface on GTK, GIO and WebKitGTK.
#include "bridge/desktop.h"

namespace quibra {

class Finestra;
class Uscita;
class VistaWeb;

class DesktopGtk : public Desktop {
 public:
  // What it acts on; all three must outlive it.
  DesktopGtk(Finestra& finestra, VistaWeb& vista, Uscita& uscita)
      : finestra_(finestra), vista_(vista), uscita_(uscita) {}
  void savePanel(const std::string& proposedName, const std::optional<std::filesystem::path>& initialFolder,
                 const std::optional<std::string>& contentType, Scelta chosen) override;
  void openURI(const std::string& uri) override;
  Errore trash(const std::filesystem::path& file) override;
  void refreshTheme() override;
  void quit() override;
  void later(std::function<void()> fn) override;
  bool hasWindow() const override;
  bool hasWebView() const override;
  void snapshot(Istantanea done) override;
  void playInput(std::vector<InputEvent> events, std::function<void()> done) override;

 private:
  Finestra& finestra_;
  VistaWeb& vista_;
  Uscita& uscita_;
};

// Opens a URI with the user's default handler (the desktop portal when sandboxed).
void apriConSistema(const std::string& uri);

}  // namespace quibra
