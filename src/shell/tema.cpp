#include "shell/tema.h"

#include <gio/gio.h>

#include "app/preferenze_host.h"

namespace quibra {

namespace {
// The desktop's colour scheme from the settings portal: 1 dark, 2 light, 0 none.
int schemaDesktop() {
  static int cached = -2;
  if (cached != -2) return cached;
  cached = -1;
  GError* err = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &err);
  if (!bus) {
    g_clear_error(&err);
    return cached;
  }
  GVariant* r =
      g_dbus_connection_call_sync(bus, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                                  "org.freedesktop.portal.Settings", "Read",
                                  g_variant_new("(ss)", "org.freedesktop.appearance", "color-scheme"),
                                  G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, 500, nullptr, &err);
  if (r) {
    GVariant* v = nullptr;
    g_variant_get(r, "(v)", &v);
    // Older portals wrap the value twice.
    while (v && g_variant_is_of_type(v, G_VARIANT_TYPE_VARIANT)) {
      GVariant* inner = g_variant_get_variant(v);
      g_variant_unref(v);
      v = inner;
    }
    if (v && g_variant_is_of_type(v, G_VARIANT_TYPE_UINT32))
      cached = static_cast<int>(g_variant_get_uint32(v));
    if (v) g_variant_unref(v);
    g_variant_unref(r);
  }
  g_clear_error(&err);
  g_object_unref(bus);
  return cached;
}

bool temaGtkScuro(GtkSettings* s) {
  gchar* name = nullptr;
  g_object_get(s, "gtk-theme-name", &name, nullptr);
  bool dark = false;
  if (name) {
    gchar* low = g_ascii_strdown(name, -1);
    dark = g_strrstr(low, "dark") != nullptr;
    g_free(low);
  }
  g_free(name);
  return dark;
}

GtkCssProvider* fornitore() {
  static GtkCssProvider* p = [] {
    GtkCssProvider* c = gtk_css_provider_new();
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(c),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    return c;
  }();
  return p;
}
}  // namespace

void aspettoFinestra(GtkWidget* window, WebKitWebView* web, const std::filesystem::path& prefsFile) {
  auto tema = preferenzaTesto(prefsFile, "quibra-theme");
  if (!window) return;
  GtkSettings* s = gtk_widget_get_settings(window);
  // What the desktop asked for before we changed anything.
  static const bool predefinitoScuro = [&] {
    gboolean pd = FALSE;
    g_object_get(s, "gtk-application-prefer-dark-theme", &pd, nullptr);
    return pd != FALSE;
  }();
  bool scuro;
  if (tema == "dark") {
    scuro = true;
  } else if (tema == "light") {
    scuro = false;
  } else {
    int schema = schemaDesktop();
    scuro = schema == 1 ? true : schema == 2 ? false : predefinitoScuro;
  }
  g_object_set(s, "gtk-application-prefer-dark-theme", scuro, nullptr);
  const bool effettivoScuro = scuro || temaGtkScuro(s);
  GdkRGBA c = effettivoScuro ? GdkRGBA{32 / 255.0, 32 / 255.0, 35 / 255.0, 1}
                             : GdkRGBA{247 / 255.0, 247 / 255.0, 248 / 255.0, 1};
  gchar* css =
      g_strdup_printf("window.quibra-finestra { background-color: rgb(%d,%d,%d); }",
                      effettivoScuro ? 32 : 247, effettivoScuro ? 32 : 247, effettivoScuro ? 35 : 248);
  gtk_css_provider_load_from_data(fornitore(), css, -1, nullptr);
  g_free(css);
  gtk_style_context_add_class(gtk_widget_get_style_context(window), "quibra-finestra");
  if (web) webkit_web_view_set_background_color(web, &c);
}

}  // namespace quibra
