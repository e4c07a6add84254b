/* Reads an area of an X window: prints the most common colour and the
   luminance (0-255) of its darkest and lightest pixels, as
   "r,g,b min max". Usage: pixel WINDOW-ID X Y WIDTH HEIGHT */
#include <gdk/gdkx.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  if (argc != 6) return 2;
  gdk_init(&argc, &argv);
  GdkWindow* w = gdk_x11_window_foreign_new_for_display(gdk_display_get_default(), strtoul(argv[1], NULL, 0));
  if (w == NULL) return 1;
  GdkPixbuf* pb = gdk_pixbuf_get_from_window(w, atoi(argv[2]), atoi(argv[3]), atoi(argv[4]), atoi(argv[5]));
  if (pb == NULL) return 1;
  const int n = gdk_pixbuf_get_n_channels(pb), stride = gdk_pixbuf_get_rowstride(pb);
  const guchar* px = gdk_pixbuf_get_pixels(pb);
  GHashTable* conti = g_hash_table_new(NULL, NULL);
  guint comune = 0, massimo = 0;
  int min = 255, max = 0;
  for (int y = 0; y < gdk_pixbuf_get_height(pb); y++)
    for (int x = 0; x < gdk_pixbuf_get_width(pb); x++) {
      const guchar* p = px + y * stride + x * n;
      const guint colore = (guint)p[0] << 16 | (guint)p[1] << 8 | p[2];
      const guint c = GPOINTER_TO_UINT(g_hash_table_lookup(conti, GUINT_TO_POINTER(colore + 1))) + 1;
      g_hash_table_insert(conti, GUINT_TO_POINTER(colore + 1), GUINT_TO_POINTER(c));
      if (c > massimo) massimo = c, comune = colore;
      const int l = (299 * p[0] + 587 * p[1] + 114 * p[2]) / 1000;
      if (l < min) min = l;
      if (l > max) max = l;
    }
  printf("%u,%u,%u %d %d\n", comune >> 16, (comune >> 8) & 255, comune & 255, min, max);
  return 0;
}
