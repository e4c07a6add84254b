/*
 * Parses URLs with GLib and decides from scheme, host and port whether the web view may load an
 * address, hand it to the system, or drop it, and whether a page's origin is the local server.
 * Both rules share one parse; an empty or unparsable URL is refused by both.
 */
#include "shell/regole_navigazione.h"

#include <glib.h>

namespace quibra {

namespace {
struct Parti {
  std::string scheme, host;
  int port = -1;
  bool ok = false;
};

Parti analizza(const std::string& url) {
  Parti p;
  if (url.empty()) return p;
  GError* err = nullptr;
  GUri* u = g_uri_parse(url.c_str(), G_URI_FLAGS_NON_DNS, &err);
  if (!u) {
    g_clear_error(&err);
    return p;
  }
  if (const char* s = g_uri_get_scheme(u)) p.scheme = s;
  if (const char* h = g_uri_get_host(u)) p.host = h;
  // GLib gives -1 when the URL writes no port.
  p.port = g_uri_get_port(u);
  p.ok = true;
  g_uri_unref(u);
  return p;
}
}  // namespace

SceltaNavigazione decidiNavigazione(const std::string& url, bool linkCliccato, std::uint16_t port) {
  Parti p = analizza(url);
  if (!p.ok) return SceltaNavigazione::Annulla;
  // Our own server, with the port written out (the scheme is not examined).
  if (p.host == "127.0.0.1" && p.port >= 0 && p.port == port) return SceltaNavigazione::Consenti;
  if (p.scheme == "about" || p.scheme == "blob" || p.scheme == "data") return SceltaNavigazione::Consenti;
  if (linkCliccato && (p.scheme == "https" || p.scheme == "mailto")) return SceltaNavigazione::ApriFuori;
  return SceltaNavigazione::Annulla;
}

bool origineFidata(const std::string& url, std::uint16_t port) {
  Parti p = analizza(url);
  // Unlike decidiNavigazione, the scheme must be http.
  return p.ok && p.scheme == "http" && p.host == "127.0.0.1" && p.port == port;
}

}  // namespace quibra
