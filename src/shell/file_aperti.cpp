// Files opened with the app from the system: read on a worker thread so that
// a large or slow file never holds up the window, and handed to the page once
// it has loaded (earlier ones wait), batch by batch in arrival order.
#include "bridge/file_aperti.h"

#include <gio/gio.h>

#include "shell/delegato.h"

namespace quibra {

struct AppDelegate::LetturaFile {
  std::vector<FileDaAprire> file;
  std::string json;  // filled by the worker
  bool pronta = false;
};

void AppDelegate::apriFile(const std::vector<std::string>& uris) {
  pendingOpen_.insert(pendingOpen_.end(), uris.begin(), uris.end());
  if (loaded_) deliverOpenFiles();
}

void AppDelegate::deliverOpenFiles() {
  std::vector<std::string> uris;
  uris.swap(pendingOpen_);
  // Only local files are read: a remote one would be read over the network.
  auto lettura = std::make_shared<LetturaFile>();
  lettura->file = fileLocali(uris);
  if (lettura->file.empty()) return;
  letture_.push_back(lettura);
  GTask* task = g_task_new(
      nullptr, nullptr,
      [](GObject*, GAsyncResult* res, gpointer self) {
        auto* l = static_cast<std::shared_ptr<LetturaFile>*>(g_task_get_task_data(G_TASK(res)));
        (*l)->pronta = true;
        static_cast<AppDelegate*>(self)->consegnaLetture();
      },
      this);
  g_task_set_task_data(task, new std::shared_ptr<LetturaFile>(lettura),
                       [](gpointer p) { delete static_cast<std::shared_ptr<LetturaFile>*>(p); });
  g_task_run_in_thread(task, [](GTask* t, gpointer, gpointer data, GCancellable*) {
    LetturaFile& l = **static_cast<std::shared_ptr<LetturaFile>*>(data);
    l.json = leggiFileAperti(l.file);
    g_task_return_boolean(t, TRUE);
  });
  g_object_unref(task);
}

void AppDelegate::consegnaLetture() {
  while (!letture_.empty() && letture_.front()->pronta) {
    std::string files = std::move(letture_.front()->json);
    letture_.pop_front();
    if (files.empty() || !web_) continue;
    // WebKitGTK refuses arrays as arguments, so the list travels as JSON text.
    static const char* corpo =
        "const files = JSON.parse(filesJson);"
        "for (let i = 0; i < 200 && !window.quibraOpen; i++) await new Promise((r) => setTimeout(r, 50)); "
        "if (window.quibraOpen) await window.quibraOpen(files);";
    GVariantDict dict;
    g_variant_dict_init(&dict, nullptr);
    g_variant_dict_insert(&dict, "filesJson", "s", files.c_str());
    webkit_web_view_call_async_javascript_function(web_, corpo, -1, g_variant_dict_end(&dict), nullptr,
                                                   nullptr, nullptr, nullptr, nullptr);
  }
}

}  // namespace quibra
