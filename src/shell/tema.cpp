/*
 * Chooses light or dark for the window from the preferences file, the settings portal's colour
 * scheme and the GTK theme, and applies the choice through prefer-dark, an overlaid CSS theme and
 * a background colour. aspettoFinestra is the entry point: it remembers the window and web view by
 * weak references, opens the session bus once, and hooks the portal's change signal and the
 * theme-name notification, both of which call riapplica to run aspettoFinestra again. The portal's
 * scheme is read synchronously once and afterwards updated from the signal.
 */
#include "shell/tema.h"

#include <gio/gio.h>

#include "app/preferenze_host.h"
#include "shell/scelta_tema.h"

namespace quibra {

namespace {
// Takes its own reference, so the caller still unrefs the variant it passed; null, or anything
// that is not a uint32 once unwrapped, gives nullopt.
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
}  // namespace

Tema::Tema(std::filesystem::path prefsFile) : prefsFile_(std::move(prefsFile)) {
  g_weak_ref_init(&finestra_, nullptr);
  g_weak_ref_init(&vista_, nullptr);
}

Tema::~Tema() {
  // The portal subscription and the signal handler both carry this object as user data, so they
  // are dropped before it is destroyed.
  if (bus_ && iscrizione_) g_dbus_connection_signal_unsubscribe(bus_, iscrizione_);
  if (impostazioni_ && cambioTema_) g_signal_handler_disconnect(impostazioni_, cambioTema_);
  g_clear_object(&impostazioni_);
  g_clear_object(&colori_);  // the screen keeps its own reference
  g_clear_object(&bus_);
  g_weak_ref_clear(&finestra_);
  g_weak_ref_clear(&vista_);
}

std::optional<unsigned> Tema::schemaDesktop() {
  // After the first call, even one whose read failed or timed out, the cached value is returned
  // until the change signal replaces it.
  if (schemaLetto_) return schema_;
  schemaLetto_ = true;
  if (!bus_) return schema_;
  GVariant* r = g_dbus_connection_call_sync(
      bus_, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
      "org.freedesktop.portal.Settings", "Read",
      g_variant_new("(ss)", "org.freedesktop.appearance", "color-scheme"), G_VARIANT_TYPE("(v)"),
      G_DBUS_CALL_FLAGS_NO_AUTO_START, 500, nullptr, nullptr);
  if (r) {
    GVariant* v = g_variant_get_child_value(r, 0);
    schema_ = uint32Da(v);
    g_variant_unref(v);
    g_variant_unref(r);
  }
  return schema_;
}

// The wanted variant of the desktop's theme laid over it, when the desktop's
// own choice cannot be turned by prefer-dark (a "-dark" theme, GTK_THEME).
void Tema::temaSopra(GtkCssProvider* tema) {
  // The same provider again leaves the screen untouched; otherwise the previous overlay is removed
  // before the new one, if any, is added.
  if (tema == sopra_) return;
  GdkScreen* screen = gdk_screen_get_default();
  if (sopra_) gtk_style_context_remove_provider_for_screen(screen, GTK_STYLE_PROVIDER(sopra_));
  sopra_ = tema;
  // Above the desktop's theme, which GTK_THEME puts above the theme priority
  // itself; below the application's and the user's own styles.
  if (tema)
    gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(tema),
                                              GTK_STYLE_PROVIDER_PRIORITY_SETTINGS + 1);
}

void Tema::riapplica() {
  // Each g_weak_ref_get gives a strong reference, or null once the object is gone, hence the
  // unrefs.
  auto* w = static_cast<GtkWidget*>(g_weak_ref_get(&finestra_));
  auto* v = static_cast<WebKitWebView*>(g_weak_ref_get(&vista_));
  if (w) aspettoFinestra(w, v);
  if (w) g_object_unref(w);
  if (v) g_object_unref(v);
}

void Tema::seguiDesktop(GtkSettings* s) {
  // Connects only once, to the first settings object seen; later calls with any other settings
  // object do nothing.
  if (impostazioni_) return;
  impostazioni_ = GTK_SETTINGS(g_object_ref(s));
  if (bus_) {
    iscrizione_ = g_dbus_connection_signal_subscribe(
        bus_, "org.freedesktop.portal.Desktop", "org.freedesktop.portal.Settings", "SettingChanged",
        "/org/freedesktop/portal/desktop", nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* params,
           gpointer self) {
          if (!g_variant_is_of_type(params, G_VARIANT_TYPE("(ssv)"))) return;
          auto* t = static_cast<Tema*>(self);
          const gchar* ns = nullptr;
          const gchar* key = nullptr;
          GVariant* v = nullptr;
          // ns and key point into params, while v is a new reference that is released below.
          g_variant_get(params, "(&s&sv)", &ns, &key, &v);
          if (g_strcmp0(ns, "org.freedesktop.appearance") == 0 && g_strcmp0(key, "color-scheme") == 0) {
            // Marking the scheme as read keeps schemaDesktop from replacing this pushed value with
            // a portal call.
            t->schemaLetto_ = true;
            t->schema_ = uint32Da(v);
            t->riapplica();
          }
          g_variant_unref(v);
        },
        this, nullptr);
  }
  // Without a portal, a desktop that switches its GTK theme is followed too.
  cambioTema_ = g_signal_connect(
      s, "notify::gtk-theme-name",
      G_CALLBACK(+[](GObject*, GParamSpec*, gpointer self) { static_cast<Tema*>(self)->riapplica(); }), this);
}

void Tema::aspettoFinestra(GtkWidget* window, WebKitWebView* web) {
  // Reread on every call, including riapplica's, so a changed preferences file takes effect the
  // next time the theme is applied.
  auto tema = preferenzaTesto(prefsFile_, "quibra-theme");
  if (!window) return;
  g_weak_ref_set(&finestra_, window);
  g_weak_ref_set(&vista_, web);
  if (!busCercato_) {
    busCercato_ = true;
    bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  }
  GtkSettings* s = gtk_widget_get_settings(window);
  seguiDesktop(s);
  // Recorded only once, before the first set below, because any later read would return the value
  // this method set.
  if (!predefinitoScuro_) {
    gboolean pd = FALSE;
    g_object_get(s, "gtk-application-prefer-dark-theme", &pd, nullptr);
    predefinitoScuro_ = pd != FALSE;
  }
  const TemaGtk desktop = leggiTemaGtk(nomeTemaGtk(s));
  // With no preference, scheme 0 and the theme "Adwaita-dark", desktop.scuro is true, so scuro is
  // true.
  const bool scuro = sceltaScuro(tema, schemaDesktop(), desktop.scuro || *predefinitoScuro_);
  g_object_set(s, "gtk-application-prefer-dark-theme", scuro, nullptr);
  // prefer-dark turns a light theme named in the settings either way; a dark
  // one, or one GTK_THEME fixes, needs the wanted variant laid over it.
  const char* env = g_getenv("GTK_THEME");
  const bool fisso = (env && *env) || desktop.scuro;
  // With the theme "Adwaita-dark" and the preference "light", fisso is true and scuro differs, so
  // the named "Adwaita" with no variant, its light one, is laid over; when the two agree, any
  // overlay is removed.
  temaSopra(fisso && scuro != desktop.scuro
                ? gtk_css_provider_get_named(desktop.nome.c_str(), scuro ? "dark" : nullptr)
                : nullptr);

  if (!colori_) {
    colori_ = gtk_css_provider_new();
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(colori_),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  }
  // The same colour is given twice, as CSS on the window's class and directly to the web view,
  // which paints its own background.
  GdkRGBA c = scuro ? GdkRGBA{32 / 255.0, 32 / 255.0, 35 / 255.0, 1}
                    : GdkRGBA{247 / 255.0, 247 / 255.0, 248 / 255.0, 1};
  gchar* css = g_strdup_printf("window.quibra-finestra { background-color: rgb(%d,%d,%d); }",
                               scuro ? 32 : 247, scuro ? 32 : 247, scuro ? 35 : 248);
  gtk_css_provider_load_from_data(colori_, css, -1, nullptr);
  g_free(css);
  gtk_style_context_add_class(gtk_widget_get_style_context(window), "quibra-finestra");
  if (web) webkit_web_view_set_background_color(web, &c);
}

}  // namespace quibra
