// Files opened with the app from the system, handed to the page once it has
// loaded (earlier ones wait).
#include "base/base64.h"
#include "base/json_ordinato.h"
#include "shell/delegato.h"

namespace quibra {

void AppDelegate::apriFile(const std::vector<std::string>& uris) {
  pendingOpen_.insert(pendingOpen_.end(), uris.begin(), uris.end());
  if (loaded_) deliverOpenFiles();
}

void AppDelegate::deliverOpenFiles() {
  std::vector<std::string> uris;
  uris.swap(pendingOpen_);
  std::string files = "[";
  bool first = true;
  for (const auto& uri : uris) {
    GFile* f = g_file_new_for_uri(uri.c_str());
    gchar* contents = nullptr;
    gsize len = 0;
    if (g_file_load_contents(f, nullptr, &contents, &len, nullptr, nullptr)) {
      gchar* base = g_file_get_basename(f);
      if (!first) files += ",";
      first = false;
      // The name as the file system has it; bytes that are not UTF-8 become U+FFFD.
      files += "{\"name\":" + stringaJson(base ? base : "", false) + ",\"b64\":\"" +
               base64Encode(reinterpret_cast<const unsigned char*>(contents), len) + "\"}";
      g_free(base);
      g_free(contents);
    }
    g_object_unref(f);
  }
  files += "]";
  if (first || !web_) return;
  // WebKitGTK refuses arrays as arguments, so the list travels as JSON text.
  static const char* corpo =
      "const files = JSON.parse(filesJson);"
      "for (let i = 0; i < 200 && !window.quibraOpen; i++) await new Promise((r) => setTimeout(r, 50)); "
      "if (window.quibraOpen) await window.quibraOpen(files);";
  GVariantDict dict;
  g_variant_dict_init(&dict, nullptr);
  g_variant_dict_insert(&dict, "filesJson", "s", files.c_str());
  webkit_web_view_call_async_javascript_function(web_, corpo, -1, g_variant_dict_end(&dict), nullptr, nullptr,
                                                 nullptr, nullptr, nullptr);
}

}  // namespace quibra
