/*
 * Builds the menu bar's model and the application actions its items name, and carries each action
 * out on the window, the web view or the exit. creaMenu only lays out labelled items pointing at
 * "app." action names; installaAzioniMenu registers one action per name, all sharing one Bersagli,
 * and sets their accelerators; onActivate then dispatches on the name. The two sides meet only
 * through those name strings, so an item added to one needs its match in the other. Undo, Redo and
 * Select All ask the page first and fall back to WebKit's editing commands.
 */
#include "shell/menu.h"

#include <webkit2/webkit2.h>

#include "quibra/config.h"
#include "shell/finestra.h"
#include "shell/testi.h"
#include "shell/uscita.h"
#include "shell/vista_web.h"

namespace quibra {

namespace {
// What the actions act on.
struct Bersagli {
  Finestra& finestra;
  VistaWeb& vista;
  Uscita& uscita;
};

void voce(GMenu* m, const std::string& titolo, const char* azione) {
  g_menu_append(m, titolo.c_str(), azione);
}

void modifica(Bersagli& d, const char* comando) {
  // A null web view makes this a no-op.
  if (WebKitWebView* web = d.vista.vista()) webkit_web_view_execute_editing_command(web, comando);
}

// Undo, Redo and Select All act on the page's documents when the page takes
// them (its window.quibraApp.edit answers true), and are the web view's text
// editing otherwise: in a text field, in a dialog, or with no document open.
void modificaPagina(Bersagli& d, const char* nome, const char* comando) {
  WebKitWebView* web = d.vista.vista();
  if (!web) return;
  // The script yields true only when quibraApp.edit exists and returns exactly true; a truthy
  // answer such as 1 counts as not taken. nome is pasted into the source unescaped, so it must
  // stay one of the fixed literals passed below.
  const std::string script = std::string(
                                 "(() => { const a = window.quibraApp; return Boolean(a && typeof a.edit === "
                                 "\"function\" && a.edit(\"") +
                             nome + "\") === true); })()";
  // Asynchronous: the fallback runs in the callback once the page answers. The command travels as
  // user data; the WEBKIT_EDITING_COMMAND_* names are string literals, so the pointer is still
  // valid then.
  webkit_web_view_evaluate_javascript(
      web, script.c_str(), -1, nullptr, nullptr, nullptr,
      [](GObject* src, GAsyncResult* res, gpointer comando) {
        auto* web = WEBKIT_WEB_VIEW(src);
        JSCValue* v = webkit_web_view_evaluate_javascript_finish(web, res, nullptr);
        // A failed evaluation gives null, and its error is not fetched; like any answer other than
        // true, it falls back to the web view's own command.
        const bool fatto = v && jsc_value_is_boolean(v) && jsc_value_to_boolean(v);
        if (v) g_object_unref(v);
        if (!fatto) webkit_web_view_execute_editing_command(web, static_cast<const char*>(comando));
      },
      const_cast<char*>(comando));
}

// Cut, copy and paste: on Wayland the clipboard belongs to a seat, and GTK
// cannot take it where the compositor offers none (the menu's actions can
// still be reached over the session bus).
void modificaAppunti(Bersagli& d, const char* comando) {
  // With no default seat the command is silently skipped.
  if (gdk_display_get_default_seat(gdk_display_get_default())) modifica(d, comando);
}

void suFinestra(Bersagli& d, void (*fn)(GtkWindow*)) {
  if (GtkWindow* w = d.finestra.finestra()) fn(w);
}

// The action's name says what to do; its data is the targets.
void onActivate(GSimpleAction* a, GVariant*, gpointer bersagli) {
  auto& d = *static_cast<Bersagli*>(bersagli);
  // Every action shares this handler, so the name is the only switch; a name matched by no branch
  // does nothing.
  const std::string nome = g_action_get_name(G_ACTION(a));
  if (nome == "about") {
    GtkWidget* dlg = gtk_about_dialog_new();
    gtk_about_dialog_set_program_name(GTK_ABOUT_DIALOG(dlg), "quibra");
    gtk_about_dialog_set_version(GTK_ABOUT_DIALOG(dlg), QUIBRA_VERSION);
    gtk_about_dialog_set_logo_icon_name(GTK_ABOUT_DIALOG(dlg), "quibra");
    if (GtkWindow* w = d.finestra.finestra()) gtk_window_set_transient_for(GTK_WINDOW(dlg), w);
    gtk_window_set_modal(GTK_WINDOW(dlg), TRUE);
    // Any response, closing included, destroys the dialog, so nothing has to keep it.
    g_signal_connect(dlg, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
    gtk_widget_show(dlg);
  } else if (nome == "hide" || nome == "minimise") {
    // Linux has no hiding of a whole application: minimise the window.
    suFinestra(d, gtk_window_iconify);
  } else if (nome == "quit") {
    d.uscita.richiediUscita();
  } else if (nome == "zoom") {
    // Zoom toggles: a maximised window is restored, any other is maximised.
    suFinestra(d, [](GtkWindow* w) {
      if (gtk_window_is_maximized(w))
        gtk_window_unmaximize(w);
      else
        gtk_window_maximize(w);
    });
  } else if (nome == "close") {
    suFinestra(d, gtk_window_close);
  } else if (nome == "undo") {
    modificaPagina(d, "undo", WEBKIT_EDITING_COMMAND_UNDO);
  } else if (nome == "redo") {
    modificaPagina(d, "redo", WEBKIT_EDITING_COMMAND_REDO);
  } else if (nome == "cut") {
    modificaAppunti(d, WEBKIT_EDITING_COMMAND_CUT);
  } else if (nome == "copy") {
    modificaAppunti(d, WEBKIT_EDITING_COMMAND_COPY);
  } else if (nome == "paste") {
    modificaAppunti(d, WEBKIT_EDITING_COMMAND_PASTE);
  } else if (nome == "select-all") {
    modificaPagina(d, "selectAll", WEBKIT_EDITING_COMMAND_SELECT_ALL);
  }
}
}  // namespace

// The caller owns the returned model. Each section and submenu is unreffed right after being
// appended, because the parent menu keeps its own reference.
GMenuModel* creaMenu(const std::string& lang) {
  GMenu* bar = g_menu_new();

  GMenu* appMenu = g_menu_new();
  GMenu* s1 = g_menu_new();
  voce(s1, testo(Testo::InformazioniSu, lang), "app.about");
  GMenu* s2 = g_menu_new();
  voce(s2, testo(Testo::Nascondi, lang), "app.hide");
  GMenu* s3 = g_menu_new();
  voce(s3, testo(Testo::Esci, lang), "app.quit");
  for (GMenu* s : {s1, s2, s3}) {
    g_menu_append_section(appMenu, nullptr, G_MENU_MODEL(s));
    g_object_unref(s);
  }
  // The application menu's title is the fixed program name, not a translated text.
  g_menu_append_submenu(bar, "quibra", G_MENU_MODEL(appMenu));
  g_object_unref(appMenu);

  GMenu* edit = g_menu_new();
  GMenu* e1 = g_menu_new();
  voce(e1, testo(Testo::Annulla, lang), "app.undo");
  voce(e1, testo(Testo::Ripristina, lang), "app.redo");
  GMenu* e2 = g_menu_new();
  voce(e2, testo(Testo::Taglia, lang), "app.cut");
  voce(e2, testo(Testo::Copia, lang), "app.copy");
  voce(e2, testo(Testo::Incolla, lang), "app.paste");
  voce(e2, testo(Testo::SelezionaTutto, lang), "app.select-all");
  for (GMenu* s : {e1, e2}) {
    g_menu_append_section(edit, nullptr, G_MENU_MODEL(s));
    g_object_unref(s);
  }
  g_menu_append_submenu(bar, testo(Testo::MenuModifica, lang).c_str(), G_MENU_MODEL(edit));
  g_object_unref(edit);

  GMenu* win = g_menu_new();
  voce(win, testo(Testo::Contrai, lang), "app.minimise");
  voce(win, testo(Testo::Ridimensiona, lang), "app.zoom");
  voce(win, testo(Testo::Chiudi, lang), "app.close");
  g_menu_append_submenu(bar, testo(Testo::MenuFinestra, lang).c_str(), G_MENU_MODEL(win));
  g_object_unref(win);
  return G_MENU_MODEL(bar);
}

void installaAzioniMenu(GtkApplication* app, Finestra& finestra, VistaWeb& vista, Uscita& uscita) {
  // Freed by the destroy function when the application object is finalised; every action's handler
  // receives this same pointer.
  auto* d = new Bersagli{finestra, vista, uscita};
  g_object_set_data_full(G_OBJECT(app), "quibra-azioni", d,
                         [](gpointer p) { delete static_cast<Bersagli*>(p); });
  struct Voce {
    const char* nome;
    const char* tasto;
  };
  // Control is the command modifier here (Linux convention).
  static const Voce voci[] = {
      {"about", nullptr},
      {"hide", "<Control>h"},
      {"quit", "<Control>q"},
      {"undo", "<Control>z"},
      {"redo", "<Shift><Control>z"},
      {"cut", "<Control>x"},
      {"copy", "<Control>c"},
      {"paste", "<Control>v"},
      {"select-all", "<Control>a"},
      {"minimise", "<Control>m"},
      {"zoom", nullptr},
      {"close", "<Control>w"},
  };
  for (const auto& v : voci) {
    GSimpleAction* a = g_simple_action_new(v.nome, nullptr);
    g_signal_connect(a, "activate", G_CALLBACK(onActivate), d);
    g_action_map_add_action(G_ACTION_MAP(app), G_ACTION(a));
    // The application's action map holds the action, so the local reference can go.
    g_object_unref(a);
    // Entries with no key, such as about and zoom, get no accelerator.
    if (v.tasto) {
      // Accelerators are set by detailed name, e.g. "undo" becomes "app.undo", matching creaMenu's
      // items; the list must end with null.
      std::string detailed = std::string("app.") + v.nome;
      const char* accels[] = {v.tasto, nullptr};
      gtk_application_set_accels_for_action(app, detailed.c_str(), accels);
    }
  }
}

}  // namespace quibra
