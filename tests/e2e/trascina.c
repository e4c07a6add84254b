/* A drag source as a file manager offers one: a small window titled
   "trascina" whose whole area, dragged with the first button, offers the
   URIs given as text/uri-list (copy). Prints one line when the drag ends:
   "dropped" when the target took the drop, "refused" when it answered the
   drop with a failure, "failed N" (a GtkDragResult) when no drop was made.
   Usage: trascina URI... */
#include <gtk/gtk.h>
#include <stdio.h>

static char** uris;

static void dati(GtkWidget* w, GdkDragContext* ctx, GtkSelectionData* sel, guint info, guint tempo,
                 gpointer p) {
  (void)w, (void)ctx, (void)info, (void)tempo, (void)p;
  gtk_selection_data_set_uris(sel, uris);
}

/* Set by drag-failed, which comes before drag-end when no drop was made
   (no target took it, or it was cancelled). */
static int fallimento = -1;

static gboolean fallita(GtkWidget* w, GdkDragContext* ctx, GtkDragResult r, gpointer p) {
  (void)w, (void)ctx, (void)p;
  fallimento = (int)r;
  return TRUE; /* no animation back to the source */
}

static void fine(GtkWidget* w, GdkDragContext* ctx, gpointer p) {
  (void)w, (void)p;
  if (fallimento >= 0)
    printf("failed %d\n", fallimento);
  else /* dropped: the target's answer to the drop */
    printf("%s\n", gdk_drag_drop_succeeded(ctx) ? "dropped" : "refused");
  fallimento = -1;
  fflush(stdout);
}

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc < 2) return 2;
  uris = argv + 1;
  GtkWidget* win = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(win), "trascina");
  gtk_window_set_default_size(GTK_WINDOW(win), 160, 160);
  GtkWidget* area = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(win), area);
  static const GtkTargetEntry tipi[] = {{"text/uri-list", 0, 0}};
  gtk_drag_source_set(area, GDK_BUTTON1_MASK, tipi, 1, GDK_ACTION_COPY);
  g_signal_connect(area, "drag-data-get", G_CALLBACK(dati), NULL);
  g_signal_connect(area, "drag-failed", G_CALLBACK(fallita), NULL);
  g_signal_connect(area, "drag-end", G_CALLBACK(fine), NULL);
  g_signal_connect(win, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  gtk_widget_show_all(win);
  gtk_main();
  return 0;
}
