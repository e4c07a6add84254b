/* A stand-in for the desktop's settings portal on the test's private session
   bus: it answers the colour scheme (org.freedesktop.appearance color-scheme)
   with the value given as the first argument (1 dark, 2 light), and on
   SIGUSR1 switches it between dark and light and announces the change. */
#include <gio/gio.h>
#include <glib-unix.h>
#include <stdlib.h>

static const char* kXml =
    "<node>"
    " <interface name='org.freedesktop.portal.Settings'>"
    "  <method name='Read'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "   <arg type='v' direction='out'/></method>"
    "  <signal name='SettingChanged'><arg type='s'/><arg type='s'/><arg type='v'/></signal>"
    " </interface>"
    "</node>";
static const char* kPath = "/org/freedesktop/portal/desktop";

static GDBusConnection* bus;
static guint32 schema;

static void chiamata(GDBusConnection* c, const gchar* sender, const gchar* path, const gchar* iface,
                     const gchar* method, GVariant* params, GDBusMethodInvocation* inv, gpointer data) {
  (void)c, (void)sender, (void)path, (void)iface, (void)data;
  const gchar *ns = NULL, *key = NULL;
  if (g_strcmp0(method, "Read") == 0) g_variant_get(params, "(&s&s)", &ns, &key);
  if (g_strcmp0(ns, "org.freedesktop.appearance") == 0 && g_strcmp0(key, "color-scheme") == 0) {
    // Read wraps the value in one more variant, as the portal does.
    g_dbus_method_invocation_return_value(
        inv, g_variant_new("(v)", g_variant_new_variant(g_variant_new_uint32(schema))));
    return;
  }
  g_dbus_method_invocation_return_dbus_error(inv, "org.freedesktop.portal.Error.NotFound", "not found");
}

static gboolean cambia(gpointer data) {
  (void)data;
  schema = schema == 1 ? 2 : 1;
  g_dbus_connection_emit_signal(
      bus, NULL, kPath, "org.freedesktop.portal.Settings", "SettingChanged",
      g_variant_new("(ssv)", "org.freedesktop.appearance", "color-scheme", g_variant_new_uint32(schema)),
      NULL);
  g_dbus_connection_flush_sync(bus, NULL, NULL);
  return G_SOURCE_CONTINUE;
}

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  schema = (guint32)atoi(argv[1]);
  bus = g_bus_get_sync(G_BUS_TYPE_SESSION, NULL, NULL);
  if (bus == NULL) return 1;
  GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kXml, NULL);
  static const GDBusInterfaceVTable vtable = {chiamata, NULL, NULL, {0}};
  g_dbus_connection_register_object(bus, kPath, info->interfaces[0], &vtable, NULL, NULL, NULL);
  g_bus_own_name_on_connection(bus, "org.freedesktop.portal.Desktop", G_BUS_NAME_OWNER_FLAGS_NONE, NULL, NULL,
                               NULL, NULL);
  g_unix_signal_add(SIGUSR1, cambia, NULL);
  g_main_loop_run(g_main_loop_new(NULL, FALSE));
  return 0;
}
