#include "shell/tema.h"

#include <gio/gio.h>

#include "app/preferenze_host.h"
#include "shell/scelta_tema.h"

namespace quibra {

namespace {
// The desktop's colour scheme from the settings portal, read once and then
// kept up to date by the portal's change signal.
bool schemaLetto = false;
std::optional<unsigned> schema;

std::optional<unsigned> uint32Da(GVariant* v) {
  if (!v) return std::nullopt;
  g_variant_ref(v);
  // Older portals wrap the value twice.
  while (g_variant_is_of_type(v, G_VARIANT_TYPE_VARIANT)) {
    GVariant* inner = g_variant_get_variant(v);
    g_variant_unref(v);
    v = inner;
  }
  std::optional<unsigned> r;
  if (g_variant_is_of_type(v, G_VARIANT_TYPE_UINT32)) r = g_variant_get_uint32(v);
  g_variant_unref(v);
  return r;
}

GDBusConnection* busSessione() {
  static GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  return bus;
}

std::optional<unsigned> schemaDesktop() {
  if (schemaLetto) return schema;
  schemaLetto = true;
  GDBusConnection* bus = busSessione();
  if (!bus) return schema;
  GVariant* r = g_dbus_connection_call_sync(
      bus, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
      "org.freedesktop.portal.Settings", "Read",
      g_variant_new("(ss)", "org.freedesktop.appearance", "color-scheme"), G_VARIANT_TYPE("(v)"),
      G_DBUS_CALL_FLAGS_NO_AUTO_START, 500, nullptr, nullptr);
  if (r) {
    GVariant* v = g_variant_get_child_value(r, 0);
    schema = uint32Da(v);
    g_variant_unref(v);
    g_variant_unref(r);
  }
  return schema;
}

std::string nomeTemaGtk(GtkSettings* s) {
  // GTK_THEME wins over the settings, as it does in GTK itself.
  const gchar* env = g_getenv("GTK_THEME");
  if (env && *env) return env;
  gchar* name = nullptr;
  g_object_get(s, "gtk-theme-name", &name, nullptr);
  std::string r = name ? name : "";
  g_free(name);
  return r;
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

// The wanted variant of the desktop's theme laid over it, when the desktop's
// own choice cannot be turned by prefer-dark (a "-dark" theme, GTK_THEME).
void temaSopra(GtkCssProvider* tema) {
  static GtkCssProvider* attuale = nullptr;
  if (tema == attuale) return;
  GdkScreen* screen = gdk_screen_get_default();
  if (attuale) gtk_style_context_remove_provider_for_screen(screen, GTK_STYLE_PROVIDER(attuale));
  attuale = tema;
  // Above the desktop's theme, which GTK_THEME puts above the theme priority
  // itself; below the application's and the user's own styles.
  if (tema)
    gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(tema),
                                              GTK_STYLE_PROVIDER_PRIORITY_SETTINGS + 1);
}

// The window and web view the theme was last applied to, so a change of the
// desktop's scheme or theme applies it again.
GWeakRef ultimaFinestra;
GWeakRef ultimaVista;
std::filesystem::path ultimoFilePreferenze;

void riapplica() {
  auto* w = static_cast<GtkWidget*>(g_weak_ref_get(&ultimaFinestra));
  auto* v = static_cast<WebKitWebView*>(g_weak_ref_get(&ultimaVista));
  if (w) aspettoFinestra(w, v, ultimoFilePreferenze);
  if (w) g_object_unref(w);
  if (v) g_object_unref(v);
}

void seguiDesktop(GtkSettings* s) {
  static bool fatto = false;
  if (fatto) return;
  fatto = true;
  if (GDBusConnection* bus = busSessione()) {
    g_dbus_connection_signal_subscribe(
        bus, "org.freedesktop.portal.Desktop", "org.freedesktop.portal.Settings", "SettingChanged",
        "/org/freedesktop/portal/desktop", nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* params,
           gpointer) {
          if (!g_variant_is_of_type(params, G_VARIANT_TYPE("(ssv)"))) return;
          const gchar* ns = nullptr;
          const gchar* key = nullptr;
          GVariant* v = nullptr;
          g_variant_get(params, "(&s&sv)", &ns, &key, &v);
          if (g_strcmp0(ns, "org.freedesktop.appearance") == 0 && g_strcmp0(key, "color-scheme") == 0) {
            schemaLetto = true;
            schema = uint32Da(v);
            riapplica();
          }
          g_variant_unref(v);
        },
        nullptr, nullptr);
  }
  // Without a portal, a desktop that switches its GTK theme is followed too.
  g_signal_connect(s, "notify::gtk-theme-name",
                   G_CALLBACK(+[](GObject*, GParamSpec*, gpointer) { riapplica(); }), nullptr);
}
}  // namespace

void aspettoFinestra(GtkWidget* window, WebKitWebView* web, const std::filesystem::path& prefsFile) {
  auto tema = preferenzaTesto(prefsFile, "quibra-theme");
  if (!window) return;
  g_weak_ref_set(&ultimaFinestra, window);
  g_weak_ref_set(&ultimaVista, web);
  ultimoFilePreferenze = prefsFile;
  GtkSettings* s = gtk_widget_get_settings(window);
  seguiDesktop(s);
  // What the desktop asked for before we changed anything.
  static const bool predefinitoScuro = [&] {
    gboolean pd = FALSE;
    g_object_get(s, "gtk-application-prefer-dark-theme", &pd, nullptr);
    return pd != FALSE;
  }();
  const TemaGtk desktop = leggiTemaGtk(nomeTemaGtk(s));
  const bool scuro = sceltaScuro(tema, schemaDesktop(), desktop.scuro || predefinitoScuro);
  g_object_set(s, "gtk-application-prefer-dark-theme", scuro, nullptr);
  // prefer-dark turns a light theme named in the settings either way; a dark
  // one, or one GTK_THEME fixes, needs the wanted variant laid over it.
  const char* env = g_getenv("GTK_THEME");
  const bool fisso = (env && *env) || desktop.scuro;
  temaSopra(fisso && scuro != desktop.scuro
                ? gtk_css_provider_get_named(desktop.nome.c_str(), scuro ? "dark" : nullptr)
                : nullptr);

  GdkRGBA c = scuro ? GdkRGBA{32 / 255.0, 32 / 255.0, 35 / 255.0, 1}
                    : GdkRGBA{247 / 255.0, 247 / 255.0, 248 / 255.0, 1};
  gchar* css = g_strdup_printf("window.quibra-finestra { background-color: rgb(%d,%d,%d); }",
                               scuro ? 32 : 247, scuro ? 32 : 247, scuro ? 35 : 248);
  gtk_css_provider_load_from_data(fornitore(), css, -1, nullptr);
  g_free(css);
  gtk_style_context_add_class(gtk_widget_get_style_context(window), "quibra-finestra");
  if (web) webkit_web_view_set_background_color(web, &c);
}

}  // namespace quibra
