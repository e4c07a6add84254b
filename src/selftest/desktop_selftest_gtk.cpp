/*
 * Implements the self-test desktop interface by forwarding to the snapshot and input helpers. Each
 * call reads the window and web view through the Legami callbacks, so it acts on the current ones.
 */
#include "selftest/desktop_selftest_gtk.h"

#include "selftest/input.h"
#include "selftest/istantanea.h"

namespace quibra {

bool DesktopSelftestGtk::hasWindow() const { return legami_.finestra() != nullptr; }
bool DesktopSelftestGtk::hasWebView() const { return legami_.vista() != nullptr; }

void DesktopSelftestGtk::snapshot(Istantanea done) { istantanea(legami_.vista(), std::move(done)); }

void DesktopSelftestGtk::playInput(std::vector<InputEvent> events, std::function<void()> done) {
  riproduciInput(legami_.finestra(), legami_.vista(), std::move(events), std::move(done));
}

void DesktopSelftestGtk::quit() {
  auto* esci = new std::function<void()>(legami_.esci);
  // The quit is deferred to an idle callback and runs after the caller returns. The heap copy of
  // esci is deleted by the destroy notify once the source is removed.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      esci, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace quibra
