// A bare WebKitGTK window: the yardstick for the app's launch time. It sets
// up its web view the way the app does in a self-test run (sandboxed web
// process, ephemeral website data, default settings, a 1240 x 840 window)
// and loads a web root from disk, with no server, bridge or menus.
//
// Usage: bare-webview URI
// After the first finished load it runs one script in the page, as the app
// runs its test script, prints
//   load_finished_us=<wall clock at WEBKIT_LOAD_FINISHED, microseconds>
//   page_ms=<performance.timeOrigin + performance.now() in that script>
//   origin_ms=<performance.timeOrigin, the start of the navigation>
// and quits.
#include <gtk/gtk.h>
#include <stdio.h>
#include <webkit2/webkit2.h>

static gint64 finito;

static void risultato(GObject* src, GAsyncResult* res, gpointer data) {
  (void)data;
  GError* err = NULL;
  JSCValue* v = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(src), res, &err);
  if (v) {
    JSCValue* t = jsc_value_object_get_property_at_index(v, 0);
    JSCValue* o = jsc_value_object_get_property_at_index(v, 1);
    printf("load_finished_us=%" G_GINT64_FORMAT "\npage_ms=%.3f\norigin_ms=%.3f\n", finito,
           jsc_value_to_double(t), jsc_value_to_double(o));
    g_object_unref(t);
    g_object_unref(o);
    g_object_unref(v);
  } else {
    fprintf(stderr, "bare-webview: page script failed: %s\n", err ? err->message : "?");
    g_clear_error(&err);
  }
  fflush(stdout);
  gtk_main_quit();
}

static void caricamento(WebKitWebView* web, WebKitLoadEvent ev, gpointer data) {
  (void)data;
  if (ev != WEBKIT_LOAD_FINISHED || finito) return;
  finito = g_get_real_time();
  static const char corpo[] = "return [performance.timeOrigin + performance.now(), performance.timeOrigin];";
  webkit_web_view_call_async_javascript_function(web, corpo, -1, NULL, NULL, NULL, NULL, risultato, NULL);
}

static gboolean fallito(WebKitWebView* web, WebKitLoadEvent ev, const gchar* uri, GError* err,
                        gpointer data) {
  (void)web, (void)ev, (void)data;
  fprintf(stderr, "bare-webview: cannot load %s: %s\n", uri, err->message);
  gtk_main_quit();
  return TRUE;
}

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc != 2) {
    fprintf(stderr, "usage: bare-webview URI\n");
    return 2;
  }
  WebKitWebsiteDataManager* dati = webkit_website_data_manager_new_ephemeral();
  WebKitWebContext* ctx = webkit_web_context_new_with_website_data_manager(dati);
  g_object_unref(dati);
  webkit_web_context_set_sandbox_enabled(ctx, TRUE);
  WebKitSettings* settings = webkit_settings_new();
  WebKitWebView* web =
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", ctx, "settings", settings, NULL));
  g_object_unref(ctx);
  g_object_unref(settings);
  g_signal_connect(web, "load-changed", G_CALLBACK(caricamento), NULL);
  g_signal_connect(web, "load-failed", G_CALLBACK(fallito), NULL);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "bare-webview");
  gtk_window_set_default_size(GTK_WINDOW(window), 1240, 840);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(web));
  gtk_widget_show(GTK_WIDGET(web));
  webkit_web_view_load_uri(web, argv[1]);
  gtk_window_present(GTK_WINDOW(window));
  gtk_main();
  return finito ? 0 : 1;
}
