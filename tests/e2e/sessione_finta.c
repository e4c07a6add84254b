/* A stand-in for the desktop's session manager on the test's private session
   bus: it registers the app as a client, records every Inhibit and Uninhibit
   in the log file given as the first argument, and on SIGUSR1 asks the
   client whether the session may end (QueryEndSession), as a logout does. */
#include <gio/gio.h>
#include <glib-unix.h>
#include <stdio.h>

// main registers interfaces[0] at /org/gnome/SessionManager and interfaces[1] at kClient, so the
// order of the two interfaces here matters.
static const char* kXml =
    "<node>"
    " <interface name='org.gnome.SessionManager'>"
    "  <method name='RegisterClient'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "   <arg type='o' direction='out'/></method>"
    "  <method name='Inhibit'><arg type='s' direction='in'/><arg type='u' direction='in'/>"
    "   <arg type='s' direction='in'/><arg type='u' direction='in'/><arg type='u' direction='out'/></method>"
    "  <method name='Uninhibit'><arg type='u' direction='in'/></method>"
    "  <method name='IsInhibited'><arg type='u' direction='in'/><arg type='b' direction='out'/></method>"
    " </interface>"
    " <interface name='org.gnome.SessionManager.ClientPrivate'>"
    "  <method name='EndSessionResponse'><arg type='b' direction='in'/><arg type='s' "
    "direction='in'/></method>"
    "  <signal name='QueryEndSession'><arg type='u'/></signal>"
    " </interface>"
    "</node>";
// The same client path is returned to every RegisterClient, whoever calls it.
static const char* kClient = "/org/gnome/SessionManager/Client1";

static const char* logFile;
static GDBusConnection* bus;
// Inhibit cookies count up from 1; Uninhibit never checks them.
static guint cookie;
// Replaced on each RegisterClient and NULL until the first one; a NULL destination makes the
// QueryEndSession signal a broadcast.
static gchar* cliente;  // the registered app's unique bus name

// Opening and closing per line puts each line on disk at once; if the file cannot be opened, the
// line is dropped silently.
static void annota(const char* riga) {
  FILE* f = fopen(logFile, "a");
  if (f == NULL) return;
  fprintf(f, "%s\n", riga);
  fclose(f);
}

static void chiamata(GDBusConnection* c, const gchar* sender, const gchar* path, const gchar* iface,
                     const gchar* method, GVariant* params, GDBusMethodInvocation* inv, gpointer data) {
  (void)c, (void)path, (void)iface, (void)data;
  if (g_strcmp0(method, "RegisterClient") == 0) {
    g_free(cliente);
    cliente = g_strdup(sender);
    annota("register");
    g_dbus_method_invocation_return_value(inv, g_variant_new("(o)", kClient));
  } else if (g_strcmp0(method, "Inhibit") == 0) {
    const gchar* app;
    guint32 xid, flags;
    const gchar* reason;
    // The app id and xid are read but not logged; flags 4 with reason "busy" logs "inhibit 4
    // busy".
    g_variant_get(params, "(&su&su)", &app, &xid, &reason, &flags);
    gchar* riga = g_strdup_printf("inhibit %u %s", flags, reason);
    annota(riga);
    g_free(riga);
    g_dbus_method_invocation_return_value(inv, g_variant_new("(u)", ++cookie));
  } else if (g_strcmp0(method, "Uninhibit") == 0) {
    // Logged without its cookie, so any Uninhibit call adds the same line.
    annota("uninhibit");
    g_dbus_method_invocation_return_value(inv, NULL);
  } else if (g_strcmp0(method, "IsInhibited") == 0) {
    // Always answers not inhibited, whatever the cookie.
    g_dbus_method_invocation_return_value(inv, g_variant_new("(b)", FALSE));
  } else if (g_strcmp0(method, "EndSessionResponse") == 0) {
    annota("response");
    g_dbus_method_invocation_return_value(inv, NULL);
  } else {
    g_dbus_method_invocation_return_dbus_error(inv, "org.freedesktop.DBus.Error.UnknownMethod", method);
  }
}

// Returning G_SOURCE_CONTINUE keeps the handler, so every SIGUSR1 logs "query-end" and sends one
// more query.
static gboolean chiediFine(gpointer data) {
  (void)data;
  annota("query-end");
  // To the registered client only, as the desktop's session manager does.
  g_dbus_connection_emit_signal(bus, cliente, kClient, "org.gnome.SessionManager.ClientPrivate",
                                "QueryEndSession", g_variant_new("(u)", 0u), NULL);
  return G_SOURCE_CONTINUE;
}

// Logs "ready" once the name is owned; from then on, calls to org.gnome.SessionManager reach this
// process.
static void nomeOttenuto(GDBusConnection* c, const gchar* name, gpointer data) {
  (void)c, (void)name, (void)data;
  annota("ready");
}

// Exits with 2 when no log path is given and with 1 when there is no session bus.
int main(int argc, char** argv) {
  if (argc < 2) return 2;
  logFile = argv[1];
  bus = g_bus_get_sync(G_BUS_TYPE_SESSION, NULL, NULL);
  if (bus == NULL) return 1;
  GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kXml, NULL);
  static const GDBusInterfaceVTable vtable = {chiamata, NULL, NULL, {0}};
  g_dbus_connection_register_object(bus, "/org/gnome/SessionManager", info->interfaces[0], &vtable, NULL,
                                    NULL, NULL);
  g_dbus_connection_register_object(bus, kClient, info->interfaces[1], &vtable, NULL, NULL, NULL);
  g_bus_own_name_on_connection(bus, "org.gnome.SessionManager", G_BUS_NAME_OWNER_FLAGS_NONE, nomeOttenuto,
                               NULL, NULL, NULL);
  // g_unix_signal_add runs chiediFine from the main loop rather than inside the signal handler, so
  // it may use D-Bus and stdio.
  g_unix_signal_add(SIGUSR1, chiediFine, NULL);
  g_main_loop_run(g_main_loop_new(NULL, FALSE));
  return 0;
}
