#include "shell/consegna_file.h"

#include <gio/gio.h>

#include <string>

#include "bridge/file_aperti.h"
#include "shell/testi.h"

namespace quibra {

namespace {

// The page's function is looked for up to 200 times at 50 ms: a page that is
// still starting defines it meanwhile.
constexpr const char* kApri =
    "for (let i = 0; i < 200 && !window.quibraOpen; i++) await new Promise((r) => setTimeout(r, 50)); "
    "if (window.quibraOpen) await window.quibraOpen(files";

std::string chiamataApri(bool ancora) { return std::string(kApri) + (ancora ? ", true);" : ");"); }

// The variant keeps the text itself (with its final NUL), not a copy.
GVariant* stringaVariant(std::string&& s) {
  auto* t = new std::string(std::move(s));
  return g_variant_new_from_data(
      G_VARIANT_TYPE_STRING, t->c_str(), t->size() + 1, TRUE,
      [](gpointer p) { delete static_cast<std::string*>(p); }, t);
}

}  // namespace

struct ConsegnaFile::LetturaFile {
  explicit LetturaFile(std::vector<FileDaAprire> file) : lettore(std::move(file)) {}
  LettoreFileAperti lettore;           // used by one worker task at a time
  GruppoFile gruppo;                   // filled by the worker
  std::unique_ptr<FileAPezzi> grande;  // the large file being handed over
  std::string pezzo;                   // its next piece, filled by the worker
  bool pezzoLetto = false;             // the worker's last read was a piece
  bool pezzoOk = false;
  int indice = 0;         // of the next piece
  bool continua = false;  // the page was told more of the batch follows
};

ConsegnaFile::ConsegnaFile(Legami legami) : legami_(std::move(legami)) {}

void ConsegnaFile::aggiungi(const std::vector<std::string>& uris) {
  pendingOpen_.insert(pendingOpen_.end(), uris.begin(), uris.end());
}

void ConsegnaFile::deliverOpenFiles() {
  std::vector<std::string> uris;
  uris.swap(pendingOpen_);
  // Only local files are read: a remote one would be read over the network.
  auto file = fileLocali(uris);
  if (file.empty()) return;
  letture_.push_back(std::make_shared<LetturaFile>(std::move(file)));
  consegnaLetture();
}

void ConsegnaFile::consegnaLetture() {
  // One call in flight at a time: being read, or with the page.
  while (!consegnaInCorso_ && !letture_.empty()) {
    auto lettura = letture_.front();
    if (!lettura->grande && lettura->lettore.finito()) {
      letture_.pop_front();
      continue;
    }
    consegnaInCorso_ = true;
    GTask* task = g_task_new(
        nullptr, nullptr,
        [](GObject*, GAsyncResult* res, gpointer self) {
          auto* l = static_cast<std::shared_ptr<LetturaFile>*>(g_task_get_task_data(G_TASK(res)));
          auto* d = static_cast<ConsegnaFile*>(self);
          if ((*l)->pezzoLetto)
            d->consegnaPezzo(**l);
          else
            d->consegnaGruppo(**l);
        },
        this);
    g_task_set_task_data(task, new std::shared_ptr<LetturaFile>(lettura),
                         [](gpointer p) { delete static_cast<std::shared_ptr<LetturaFile>*>(p); });
    g_task_run_in_thread(task, [](GTask* t, gpointer, gpointer data, GCancellable*) {
      LetturaFile& l = **static_cast<std::shared_ptr<LetturaFile>*>(data);
      l.pezzoLetto = static_cast<bool>(l.grande);
      if (l.pezzoLetto)
        l.pezzoOk = l.grande->pezzo(l.pezzo);
      else
        l.gruppo = l.lettore.prossimo();
      g_task_return_boolean(t, TRUE);
    });
    g_object_unref(task);
  }
}

void ConsegnaFile::prossimaConsegna() {
  consegnaInCorso_ = false;
  consegnaLetture();
}

void ConsegnaFile::chiamaPagina(const std::string& corpo, GVariant* argomenti) {
  WebKitWebView* web = legami_.vista();
  if (!web) {
    g_variant_unref(g_variant_ref_sink(argomenti));
    prossimaConsegna();
    return;
  }
  // The next call is read once the page has opened this one (or failed).
  webkit_web_view_call_async_javascript_function(
      web, corpo.c_str(), -1, argomenti, nullptr, nullptr, nullptr,
      [](GObject* src, GAsyncResult* res, gpointer self) {
        JSCValue* v =
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(src), res, nullptr);
        if (v) g_object_unref(v);
        static_cast<ConsegnaFile*>(self)->prossimaConsegna();
      },
      this);
}

void ConsegnaFile::consegnaGruppo(LetturaFile& lettura) {
  GruppoFile gruppo = std::move(lettura.gruppo);
  if (!gruppo.troppoGrandi.empty()) avvisaTroppoGrandi(gruppo.troppoGrandi);
  if (gruppo.grande) {
    lettura.grande = std::move(gruppo.grande);
    lettura.indice = 0;
    prossimaConsegna();
    return;
  }
  // The page reports a batch once, after the call that says no more follows;
  // when the files left after a call all failed, an empty call says it.
  const bool ancora = !lettura.lettore.finito();
  const bool chiude = lettura.continua && !ancora;
  if (gruppo.voci.empty() && !chiude) {
    prossimaConsegna();
    return;
  }
  // WebKitGTK takes no arrays as arguments: each name and content travels as
  // a string of its own (the content is not copied into a JSON text), and
  // the script builds the array.
  std::string corpo = "const files = [";
  GVariantDict dict;
  g_variant_dict_init(&dict, nullptr);
  for (std::size_t i = 0; i < gruppo.voci.size(); ++i) {
    const std::string n = "n" + std::to_string(i), b = "b" + std::to_string(i);
    corpo += "{name: " + n + ", b64: " + b + "},";
    g_variant_dict_insert_value(&dict, n.c_str(), g_variant_new_string(gruppo.voci[i].nome.c_str()));
    g_variant_dict_insert_value(&dict, b.c_str(), stringaVariant(std::move(gruppo.voci[i].b64)));
  }
  corpo += "];" + chiamataApri(ancora);
  lettura.continua = ancora;
  chiamaPagina(corpo, g_variant_dict_end(&dict));
}

void ConsegnaFile::consegnaPezzo(LetturaFile& lettura) {
  FileAPezzi& f = *lettura.grande;
  GVariantDict dict;
  g_variant_dict_init(&dict, nullptr);
  std::string corpo;
  if (!lettura.pezzoOk) {
    // What the page holds of it goes; a batch whose report waits ends.
    if (f.troppoGrande()) avvisaTroppoGrandi({f.nome()});
    lettura.grande.reset();
    const bool ancora = !lettura.lettore.finito();
    corpo = "delete window.__quibraArrivo;";
    if (lettura.continua && !ancora) corpo += "const files = [];" + chiamataApri(false);
    lettura.continua = lettura.continua && ancora;
    chiamaPagina(corpo, g_variant_dict_end(&dict));
    return;
  }
  // The pieces wait in the page until the last; each carries its place, so
  // a page loaded again meanwhile drops the file rather than a part of it.
  const int k = lettura.indice++;
  g_variant_dict_insert_value(&dict, "k", g_variant_new_int32(k));
  g_variant_dict_insert_value(&dict, "p", stringaVariant(std::move(lettura.pezzo)));
  if (!f.fine()) {
    corpo =
        "if (k === 0) window.__quibraArrivo = [];"
        "const a = window.__quibraArrivo;"
        "if (a && a.length === k) a.push(p); else delete window.__quibraArrivo;";
    chiamaPagina(corpo, g_variant_dict_end(&dict));
    return;
  }
  g_variant_dict_insert_value(&dict, "n0", g_variant_new_string(f.nome().c_str()));
  lettura.grande.reset();
  const bool ancora = !lettura.lettore.finito();
  lettura.continua = ancora;
  corpo =
      "const a = k === 0 ? [] : window.__quibraArrivo;"
      "delete window.__quibraArrivo;"
      "if (a && a.length === k) {"
      "a.push(p);"
      "const files = [{name: n0, b64: a.join(\"\")}];"
      "a.length = 0;" +
      chiamataApri(ancora) + "}";
  chiamaPagina(corpo, g_variant_dict_end(&dict));
}

void ConsegnaFile::avvisaTroppoGrandi(const std::vector<std::string>& nomi) {
  std::string elenco;
  for (const auto& n : nomi) elenco += (elenco.empty() ? "" : "\n") + n;
  const std::string titolo = nomi.size() == 1 ? testo(Testo::FileTroppoGrande, legami_.lingua())
                                              : testo(Testo::FileTroppoGrandi, legami_.lingua());
  const std::string perche = testo(Testo::LimiteDimensione, legami_.lingua());
  // Not modal: the other files of the batch still open behind it.
  GtkWidget* dlg = gtk_message_dialog_new(legami_.finestra(), GTK_DIALOG_DESTROY_WITH_PARENT,
                                          GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s", titolo.c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dlg), "%s\n\n%s", elenco.c_str(),
                                           perche.c_str());
  gtk_window_set_title(GTK_WINDOW(dlg), "quibra");
  g_signal_connect(dlg, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show(dlg);
}

}  // namespace quibra
