// Takes a screenshot of an X screen area for the package check, as a user
// would see it, and prints two numbers about it: how many pixels are close to
// a colour, and the mean brightness (0-255).
// Usage: schermata OUT.png RRGGBB [X Y W H]   (default: the whole screen)
#include <gdk/gdk.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  if (argc != 3 && argc != 7) {
    fprintf(stderr, "usage: schermata OUT.png RRGGBB [X Y W H]\n");
    return 2;
  }
  gdk_set_allowed_backends("x11");
  if (!gdk_init_check(NULL, NULL)) {
    fprintf(stderr, "schermata: no X display\n");
    return 1;
  }
  GdkWindow* root = gdk_get_default_root_window();
  int x = 0, y = 0, w = gdk_window_get_width(root), h = gdk_window_get_height(root);
  if (argc == 7) {
    x = atoi(argv[3]), y = atoi(argv[4]), w = atoi(argv[5]), h = atoi(argv[6]);
  }
  const long colore = strtol(argv[2], NULL, 16);
  const int cr = (int)(colore >> 16) & 255, cg = (int)(colore >> 8) & 255, cb = (int)colore & 255;

  GdkPixbuf* pb = gdk_pixbuf_get_from_window(root, x, y, w, h);
  if (!pb) {
    fprintf(stderr, "schermata: cannot read the screen\n");
    return 1;
  }
  GError* err = NULL;
  if (!gdk_pixbuf_save(pb, argv[1], "png", &err, NULL)) {
    fprintf(stderr, "schermata: %s\n", err->message);
    return 1;
  }
  const int n = gdk_pixbuf_get_n_channels(pb), stride = gdk_pixbuf_get_rowstride(pb);
  const guchar* px = gdk_pixbuf_read_pixels(pb);
  long vicini = 0;
  double luce = 0;
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      const guchar* p = px + (long)j * stride + (long)i * n;
      if (abs(p[0] - cr) < 48 && abs(p[1] - cg) < 48 && abs(p[2] - cb) < 48) ++vicini;
      luce += 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
    }
  }
  printf("%ld %.0f\n", vicini, luce / ((double)w * h));
  g_object_unref(pb);
  return 0;
}
