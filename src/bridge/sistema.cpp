/*
 * Thin wrappers over GLib and GIO that turn their C strings and GErrors into std::string and
 * std::optional results. Each call stands alone and shares no state. Each string GLib allocates
 * for the caller is held in a Testo, so g_free runs on every return path.
 */
#include "bridge/sistema.h"

#include <gio/gio.h>

#include <memory>

#include "base/utf8.h"

namespace quibra {

namespace {
struct Libera {
  void operator()(gchar* p) const { g_free(p); }
};
using Testo = std::unique_ptr<gchar, Libera>;
}  // namespace

std::string percorsoMostrato(const std::filesystem::path& p) {
  const std::string& s = p.native();
  if (utf8Valido(s)) return s;
  // GLib's display form is used only for bytes that are not valid UTF-8; a null result from GLib
  // becomes an empty string.
  Testo mostrato(g_filename_display_name(s.c_str()));
  return mostrato ? std::string(mostrato.get()) : std::string();
}

std::optional<std::filesystem::path> cartellaDownload() {
  const gchar* d = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  // An empty string from GLib counts the same as no directory.
  if (!d || !*d) return std::nullopt;
  return std::filesystem::path(d);
}

std::optional<std::string> tipoContenuto(const std::string& fileName) {
  gboolean incerto = TRUE;
  Testo tipo(g_content_type_guess(fileName.c_str(), nullptr, 0, &incerto));
  // The guess uses only the name, with no data buffer and size 0. An uncertain guess gives
  // nothing.
  if (!tipo || incerto) return std::nullopt;
  Testo mime(g_content_type_get_mime_type(tipo.get()));
  // A content type with no MIME type, or one that maps to generic binary data, also gives nothing.
  if (!mime || g_strcmp0(mime.get(), "application/octet-stream") == 0) return std::nullopt;
  return std::string(mime.get());
}

std::optional<std::string> uriDaPercorso(const std::filesystem::path& p) {
  // g_filename_to_uri returns null for a relative path; the GError is not requested, so any
  // failure just gives nothing.
  Testo uri(g_filename_to_uri(p.c_str(), nullptr, nullptr));
  if (!uri) return std::nullopt;
  return std::string(uri.get());
}

bool uriValido(const std::string& text) { return g_uri_is_valid(text.c_str(), G_URI_FLAGS_NONE, nullptr); }

Errore spostaNelCestino(const std::filesystem::path& file) {
  GFile* f = g_file_new_for_path(file.c_str());
  GError* err = nullptr;
  gboolean ok = g_file_trash(f, nullptr, &err);
  // The GFile is released before the result is checked; after this only err still needs freeing.
  g_object_unref(f);
  if (ok) return std::nullopt;
  // Falls back to the word "trash" when GIO reports a failure without a message.
  std::string msg = err && err->message ? err->message : "trash";
  if (err) g_error_free(err);
  return msg;
}

}  // namespace quibra
