#include "shell/rilascio.h"

#include "bridge/file_aperti.h"

namespace quibra {

namespace {
GdkAtom listaUri() { return gdk_atom_intern_static_string("text/uri-list"); }

bool offreListaUri(GdkDragContext* ctx) {
  for (GList* l = gdk_drag_context_list_targets(ctx); l; l = l->next)
    if (GDK_POINTER_TO_ATOM(l->data) == listaUri()) return true;
  return false;
}
}  // namespace

Rilascio::Rilascio(std::function<void(const std::vector<std::string>&)> apri) : apri_(std::move(apri)) {}

Rilascio::~Rilascio() { g_clear_object(&rilascio_); }

void Rilascio::accetta(GtkWidget* widget) {
  g_signal_connect(widget, "drag-drop", G_CALLBACK(onDragDrop), this);
  g_signal_connect(widget, "drag-data-received", G_CALLBACK(onDragDataReceived), this);
}

gboolean Rilascio::onDragDrop(GtkWidget* w, GdkDragContext* ctx, gint, gint, guint tempo, gpointer self) {
  auto* d = static_cast<Rilascio*>(self);
  // A drag from this program is the page's own; one without a list of
  // addresses holds no files.
  if (gtk_drag_get_source_widget(ctx) || !offreListaUri(ctx)) return FALSE;
  g_set_object(&d->rilascio_, ctx);
  gtk_drag_get_data(w, ctx, listaUri(), tempo);
  // Handled: WebKit does not see this drop.
  return TRUE;
}

void Rilascio::onDragDataReceived(GtkWidget* w, GdkDragContext* ctx, gint, gint, GtkSelectionData* dati,
                                  guint, guint tempo, gpointer self) {
  auto* d = static_cast<Rilascio*>(self);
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
  if (locali) d->apri_(uris);
}

}  // namespace quibra
