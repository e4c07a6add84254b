// The page's file chooser (an <input type="file">): the system's open dialog.
#include <vector>

#include "shell/vista_web.h"

namespace quibra {

// Returning TRUE tells WebKit the request is handled here, so its own chooser is not shown; the
// request is answered later, from the dialog's response handler.
gboolean VistaWeb::onRunFileChooser(WebKitWebView*, WebKitFileChooserRequest* req, gpointer self) {
  auto* d = static_cast<VistaWeb*>(self);
  GtkFileChooserNative* dlg = gtk_file_chooser_native_new(nullptr, d->legami_.finestra(),
                                                          GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dlg), TRUE);
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(dlg),
                                       webkit_file_chooser_request_get_select_multiple(req));
  // The request is held until the response handler answers it, by selecting files or cancelling,
  // and that handler then drops this reference along with the dialog's own.
  g_object_ref(req);
  g_signal_connect(dlg, "response", G_CALLBACK(+[](GtkNativeDialog* dlg, gint resp, gpointer r) {
                     auto* req = static_cast<WebKitFileChooserRequest*>(r);
                     if (resp == GTK_RESPONSE_ACCEPT) {
                       GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dlg));
                       std::vector<const gchar*> v;
                       for (GSList* l = files; l; l = l->next)
                         v.push_back(static_cast<const gchar*>(l->data));
                       // The array handed to WebKit must end with a null entry; its strings stay
                       // owned by files, which is freed only after select_files has returned.
                       v.push_back(nullptr);
                       webkit_file_chooser_request_select_files(req, v.data());
                       g_slist_free_full(files, g_free);
                     } else {
                       // Any response other than accept, such as cancel or closing the dialog,
                       // cancels the request.
                       webkit_file_chooser_request_cancel(req);
                     }
                     g_object_unref(req);
                     g_object_unref(dlg);
                   }),
                   req);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dlg));
  return TRUE;
}

}  // namespace quibra
