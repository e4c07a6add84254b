/*
 * Produces a PNG of the web view's visible area without blocking. The callback is moved to the
 * heap, passed through WebKit's snapshot call as user data, and called from the completion handler
 * with either the PNG bytes or an optional error message.
 */
#include "selftest/istantanea.h"

#include <cairo.h>

#include <memory>

namespace quibra {

void istantanea(WebKitWebView* web, DesktopSelftest::Istantanea done) {
  // A null view answers at once with neither image nor message.
  if (!web) {
    done(std::nullopt, std::nullopt);
    return;
  }
  // The heap copy lives until the handler runs; the handler wraps it in a unique_ptr, so it is
  // freed on every return path.
  auto* cb = new DesktopSelftest::Istantanea(std::move(done));
  webkit_web_view_get_snapshot(
      web, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
      [](GObject* src, GAsyncResult* res, gpointer data) {
        std::unique_ptr<DesktopSelftest::Istantanea> cb(static_cast<DesktopSelftest::Istantanea*>(data));
        GError* err = nullptr;
        cairo_surface_t* s = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(src), res, &err);
        if (!s) {
          std::optional<std::string> msg;
          // A failure that carries no GError reports no message.
          if (err) msg = err->message;
          g_clear_error(&err);
          (*cb)(std::nullopt, msg);
          return;
        }
        DesktopSelftest::Png png;
        cairo_status_t st = cairo_surface_write_to_png_stream(
            s,
            [](void* closure, const unsigned char* data, unsigned int len) -> cairo_status_t {
              auto* out = static_cast<DesktopSelftest::Png*>(closure);
              out->insert(out->end(), data, data + len);
              return CAIRO_STATUS_SUCCESS;
            },
            &png);
        cairo_surface_destroy(s);
        // An encoding failure or empty output is reported as neither image nor message.
        if (st != CAIRO_STATUS_SUCCESS || png.empty()) {
          (*cb)(std::nullopt, std::nullopt);
          return;
        }
        (*cb)(std::move(png), std::nullopt);
      },
      cb);
}

}  // namespace quibra
