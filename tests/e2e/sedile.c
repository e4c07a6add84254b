// A weston module for the Wayland end-to-end tests: weston's headless backend
// has no input devices at all, so the compositor offers no seat. This adds one
// with a keyboard and a pointer, as a desktop session has, so that focus, the
// clipboard and synthetic input behave as they do for a user. Nothing ever
// types on it. Loaded with weston --modules=/path/to/sedile.so.
#include <libweston/libweston.h>
#include <stdlib.h>

// Exported by libweston, declared only in its internal header.
void weston_seat_init(struct weston_seat* seat, struct weston_compositor* ec, const char* seat_name);
int weston_seat_init_pointer(struct weston_seat* seat);
int weston_seat_init_keyboard(struct weston_seat* seat, struct xkb_keymap* keymap);

WL_EXPORT int wet_module_init(struct weston_compositor* ec, int* argc, char* argv[]) {
  (void)argc;
  (void)argv;
  // Lives as long as the compositor.
  struct weston_seat* seat = calloc(1, sizeof *seat);
  if (!seat) return -1;
  weston_seat_init(seat, ec, "default");
  if (weston_seat_init_pointer(seat) < 0 || weston_seat_init_keyboard(seat, NULL) < 0) return -1;
  return 0;
}
