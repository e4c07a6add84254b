// Files dropped on the window from a file manager. A file manager offers
// them as text/uri-list, and WebKitGTK no longer turns the file:// lines of
// such a drop into File objects for the page (a page could write those
// lines itself), so the page would get only text and the drop would end as
// a refused navigation to the file. The shell takes the drop instead and
// opens its local files as files opened from the system are opened.
// The drag still passes through the web view up to the drop, so the page
// sees it come and go (its drop hint), and drags that start in the page
// stay WebKit's.
#include <gtk/gtk.h>

#include "bridge/file_aperti.h"
#include "shell/vista_web.h"

namespace quibra {

namespace {
GdkAtom listaUri() { return gdk_atom_intern_static_string("text/uri-list"); }

bool offreListaUri(GdkDragContext* ctx) {
  for (GList* l = gdk_drag_context_list_targets(ctx); l; l = l->next)
    if (GDK_POINTER_TO_ATOM(l->data) == listaUri()) return true;
  return false;
}
}  // namespace

void VistaWeb::accettaRilasci() {
  g_signal_connect(web_, "drag-drop", G_CALLBACK(onDragDrop), this);
  g_signal_connect(web_, "drag-data-received", G_CALLBACK(onDragDataReceived), this);
}

gboolean VistaWeb::onDragDrop(GtkWidget* w, GdkDragContext* ctx, gint, gint, guint tempo, gpointer self) {
  auto* d = static_cast<VistaWeb*>(self);
  // A drag from this program is the page's own; one without a list of
  // addresses holds no files.
  if (gtk_drag_get_source_widget(ctx) || !offreListaUri(ctx)) return FALSE;
  g_set_object(&d->rilascio_, ctx);
  gtk_drag_get_data(w, ctx, listaUri(), tempo);
  // Handled: WebKit does not see this drop.
  return TRUE;
}

void VistaWeb::onDragDataReceived(GtkWidget* w, GdkDragContext* ctx, gint, gint, GtkSelectionData* dati,
                                  guint, guint tempo, gpointer self) {
  auto* d = static_cast<VistaWeb*>(self);
  if (!d->rilascio_ || ctx != d->rilascio_ || gtk_selection_data_get_target(dati) != listaUri()) return;
  // The data of our own drop: WebKit would take it for one of its drags.
  g_signal_stop_emission_by_name(w, "drag-data-received");
  g_clear_object(&d->rilascio_);
  std::vector<std::string> uris;
  if (gchar** lista = gtk_selection_data_get_uris(dati)) {
    for (gchar** u = lista; *u; ++u) uris.emplace_back(*u);
    g_strfreev(lista);
  }
  // Taken only when it held local files: other addresses are not opened.
  const bool locali = !fileLocali(uris).empty();
  gtk_drag_finish(ctx, locali, FALSE, tempo);
  if (locali) d->apriFile(uris);
}

}  // namespace quibra
