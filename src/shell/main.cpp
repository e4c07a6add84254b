// quibra: start-up values first, then the GTK application.
#include <gtk/gtk.h>

#include <cstdio>

#include "app/avvio.h"
#include "shell/delegato.h"

extern char** environ;

using namespace quibra;

namespace {
void startup(GApplication* app, gpointer) {
  // The window and About icon: share/icons beside our resources, so an
  // uninstalled build finds it too.
  if (auto res = resourceDir()) {
    const std::string icons = (res->parent_path() / "icons").string();
    gtk_icon_theme_append_search_path(gtk_icon_theme_get_default(), icons.c_str());
  }
  delegate->app = GTK_APPLICATION(app);
  delegate->applicationDidFinishLaunching();
}

void activate(GApplication*, gpointer) {
  // A second launch without files brings the running window forward.
  if (delegate->window && gtk_widget_get_visible(delegate->window))
    gtk_window_present(GTK_WINDOW(delegate->window));
}

void open(GApplication*, GFile** files, gint n, const gchar*, gpointer) {
  std::vector<std::string> uris;
  for (gint i = 0; i < n; ++i) {
    gchar* u = g_file_get_uri(files[i]);
    uris.emplace_back(u);
    g_free(u);
  }
  delegate->apriFile(uris);
}
}  // namespace

int main(int argc, char** argv) {
  auto res = resourceDir();
  if (!res) {
    std::fputs("quibra: resource directory not found (expected share/quibra beside bin/)\n", stderr);
    return 1;
  }
  // The values live until the process ends: the server's threads read them.
  static ValoriAvvio valori;
  if (auto err = avvio(*res, environ, Bridge::nomiComandi(), valori)) {
    std::fprintf(stderr, "%s\n", err->c_str());
    return 1;
  }
  // Linux needs no counterpart of the long-running user activity: nothing
  // throttles a desktop process here (the web view's own slowing of hidden
  // pages is switched off in its settings), and the end of the session asks
  // first (query-end below).
  delegate = std::make_unique<AppDelegate>(valori);
  GtkApplication* app = gtk_application_new("app.quibra.Quibra", G_APPLICATION_HANDLES_OPEN);
  g_signal_connect(app, "startup", G_CALLBACK(startup), nullptr);
  g_signal_connect(app, "activate", G_CALLBACK(activate), nullptr);
  g_signal_connect(app, "open", G_CALLBACK(open), nullptr);
  // Logging out or shutting down asks the page first, as quitting does.
  g_object_set(app, "register-session", TRUE, nullptr);
  g_signal_connect(app, "query-end", G_CALLBACK(+[](GtkApplication*, gpointer) {
                     if (delegate) delegate->fineSessione();
                   }),
                   nullptr);
  // Only file names or URIs are accepted on the command line ("open").
  int status = g_application_run(G_APPLICATION(app), argc, argv);
  g_object_unref(app);
  // The process ends here; the server's threads are not torn down.
  std::fflush(nullptr);
  std::_Exit(status == 0 ? 0 : status);
}
