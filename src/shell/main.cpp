// quibra: start-up values first, then the GTK application.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "app/avvio.h"
#include "bridge/file_aperti.h"
#include "bridge/script_pagina.h"
#include "shell/delegato.h"
#include "shell/motore_script.h"

extern char** environ;

using namespace quibra;

namespace {
// The window and About icon: share/icons beside our resources, so an
// uninstalled build finds it too.
void cercaIcone(GApplication*, gpointer) {
  if (auto res = resourceDir()) {
    const std::string icons = (res->parent_path() / "icons").string();
    gtk_icon_theme_append_search_path(gtk_icon_theme_get_default(), icons.c_str());
  }
}
}  // namespace

int main(int argc, char** argv) {
  // First: it changes the environment, which only a single thread may do.
  motoreScriptCompatto();
  motoreWasmSenzaOttimizzatore();
  auto res = resourceDir();
  if (!res) {
    std::fputs("quibra: resource directory not found (expected share/quibra beside bin/)\n", stderr);
    return 1;
  }
  // The values live until the process ends: the server's threads read them.
  static ValoriAvvio valori;
  if (auto err = avvio(*res, environ, paginaScript(), valori)) {
    std::fprintf(stderr, "%s\n", err->c_str());
    return 1;
  }
  // Linux needs no counterpart of the long-running user activity: nothing
  // throttles a desktop process here (the web view's own slowing of hidden
  // pages is switched off in its settings), and the end of the session asks
  // first (query-end below).
  GtkApplication* app = gtk_application_new("app.quibra.Quibra", G_APPLICATION_HANDLES_OPEN);
  // Before the delegate's own start-up, which shows the window.
  g_signal_connect(app, "startup", G_CALLBACK(cercaIcone), nullptr);
  // It lives as long as the process: the page and the server may still call
  // into it while the application winds down.
  static AppDelegate delegato(valori, app);
  // Every argument is a file name or a URI ("open"), also one that begins
  // with a dash: the application sees them after a "--" of its own, so none
  // is taken for an option. A first "--" of the user's is dropped, as an end
  // of options would be.
  std::vector<char*> argomenti{argv[0], const_cast<char*>("--")};
  bool fineOpzioni = false;
  for (int i = 1; i < argc; ++i) {
    if (!fineOpzioni && std::strcmp(argv[i], "--") == 0) {
      fineOpzioni = true;
      continue;
    }
    // GIO would read the same path here for a file: URI of another machine.
    if (!hostLocale(argv[i])) {
      std::fprintf(stderr, "quibra: %s: not a file of this computer\n", argv[i]);
      continue;
    }
    argomenti.push_back(argv[i]);
  }
  argomenti.push_back(nullptr);
  int status = g_application_run(G_APPLICATION(app), int(argomenti.size() - 1), argomenti.data());
  g_object_unref(app);
  // The process ends here; the server's threads are not torn down.
  std::fflush(nullptr);
  std::_Exit(status == 0 ? 0 : status);
}
