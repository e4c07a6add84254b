/*
 * Carries out the bridge's desktop requests with GTK and GIO. The save panel is a native file
 * chooser whose answer reaches the caller's callback through onResponse. The other requests open a
 * URI with the default handler, move a file to the trash, reapply the window theme, or run work
 * later from the main loop's idle queue.
 */
#include "shell/desktop_gtk.h"

#include <gio/gio.h>

#include "bridge/sistema.h"
#include "shell/finestra.h"

namespace quibra {

void apriConSistema(const std::string& uri) {
  GError* err = nullptr;
  // The result is not reported: the page cannot tell whether anything opened.
  if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &err)) g_clear_error(&err);
}

namespace {
struct Pannello {
  Desktop::Scelta chosen;
};

// The path stays empty unless the user accepted and the chooser gave a file name.
void onResponse(GtkNativeDialog* dlg, gint response, gpointer data) {
  auto* p = static_cast<Pannello*>(data);
  std::optional<std::filesystem::path> path;
  if (response == GTK_RESPONSE_ACCEPT) {
    if (gchar* f = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dlg))) {
      path = std::filesystem::path(f);
      g_free(f);
    }
  }
  // The callback is moved out first, so deleting the holder does not destroy it before it runs.
  auto chosen = std::move(p->chosen);
  delete p;
  g_object_unref(dlg);
  chosen(path);
}
}  // namespace

void DesktopGtk::savePanel(const std::string& proposedName,
                           const std::optional<std::filesystem::path>& initialFolder,
                           const std::optional<std::string>& contentType, Scelta chosen) {
  // Null before the window is built or after it is gone; the chooser then has no parent.
  GtkWindow* parent = finestra_.finestra();
  GtkFileChooserNative* dlg =
      gtk_file_chooser_native_new(nullptr, parent, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dlg), TRUE);
  gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(dlg), TRUE);
  if (initialFolder) gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dlg), initialFolder->c_str());
  gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dlg), proposedName.c_str());
  if (contentType) {
    GtkFileFilter* f = gtk_file_filter_new();
    gtk_file_filter_add_mime_type(f, contentType->c_str());
    gchar* desc = g_content_type_get_description(contentType->c_str());
    // The filter is named by the type's readable description, or by the MIME type itself when
    // there is none.
    gtk_file_filter_set_name(f, desc ? desc : contentType->c_str());
    g_free(desc);
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dlg), f);
  }
  // The holder now belongs to onResponse, which deletes it.
  g_signal_connect(dlg, "response", G_CALLBACK(onResponse), new Pannello{std::move(chosen)});
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dlg));
}

void DesktopGtk::openURI(const std::string& uri) { apriConSistema(uri); }

Errore DesktopGtk::trash(const std::filesystem::path& file) { return spostaNelCestino(file); }

void DesktopGtk::refreshTheme() { finestra_.aggiornaTema(); }

void DesktopGtk::later(std::function<void()> fn) {
  auto* p = new std::function<void()>(std::move(fn));
  // The function is copied to the heap. The destroy notifier deletes it whether it ran or its
  // source was removed first.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      p, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace quibra
