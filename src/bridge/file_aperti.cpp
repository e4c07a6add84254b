#include "bridge/file_aperti.h"

#include <gio/gio.h>

#include <new>

#include "base/base64.h"
#include "base/descrittori.h"
#include "base/json_ordinato.h"

namespace quibra {

std::vector<FileDaAprire> fileLocali(const std::vector<std::string>& uris) {
  std::vector<FileDaAprire> out;
  for (const auto& uri : uris) {
    GFile* f = g_file_new_for_uri(uri.c_str());
    gchar* percorso = g_file_is_native(f) ? g_file_get_path(f) : nullptr;
    if (percorso) {
      gchar* base = g_file_get_basename(f);
      out.push_back({percorso, base ? base : ""});
      g_free(base);
      g_free(percorso);
    }
    g_object_unref(f);
  }
  return out;
}

std::string leggiFileAperti(const std::vector<FileDaAprire>& file) {
  std::string json;
  for (const auto& f : file) {
    // A file too large for the memory left is skipped like an unreadable one.
    try {
      // A pipe or a device is refused before it is read, and opening never waits.
      auto dati = leggiRegolare(f.percorso);
      if (!dati) continue;
      // The name as the file system has it; bytes that are not UTF-8 become U+FFFD.
      std::string voce = "{\"name\":" + stringaJson(f.nome, false) + ",\"b64\":\"" +
                         base64Encode(reinterpret_cast<const unsigned char*>(dati->data()), dati->size()) +
                         "\"}";
      dati.reset();
      json.reserve(json.size() + voce.size() + 2);  // the closing "]" fits too
      json += json.empty() ? "[" : ",";
      json += voce;
    } catch (const std::bad_alloc&) {
    }
  }
  if (!json.empty()) json += "]";
  return json;
}

}  // namespace quibra
