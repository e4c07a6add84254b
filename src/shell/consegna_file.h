#pragma once
// Files opened with the app from the system: read on a worker thread so that
// a large or slow file never holds up the window, and handed to the page
// batch by batch in arrival order. A batch goes in calls of bounded size:
// small files a group per call, a large one in pieces that the page joins
// before window.quibraOpen gets it whole. The next call is read only once the
// page has taken the last, so neither side ever holds more of a batch than
// the file being opened, and the page opens the files in the order they came.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quibra {

class ConsegnaFile {
 public:
  // What it reads when needed: the view and the window come and go, and
  // the language follows the preferences.
  struct Legami {
    std::function<WebKitWebView*()> vista;
    std::function<GtkWindow*()> finestra;  // the parent of its alert
    std::function<std::string()> lingua;   // of its alert
  };
  explicit ConsegnaFile(Legami legami);
  ConsegnaFile(const ConsegnaFile&) = delete;
  ConsegnaFile& operator=(const ConsegnaFile&) = delete;

  // Keeps the files' URIs until the page can take them.
  void aggiungi(const std::vector<std::string>& uris);
  // Hands what is kept to the page, which has loaded.
  void deliverOpenFiles();

 private:
  struct LetturaFile;
  void consegnaLetture();
  void consegnaGruppo(LetturaFile& lettura);
  void consegnaPezzo(LetturaFile& lettura);
  void chiamaPagina(const std::string& corpo, GVariant* argomenti);
  void prossimaConsegna();
  // Tells the user which files were not opened for their size.
  void avvisaTroppoGrandi(const std::vector<std::string>& nomi);

  const Legami legami_;
  std::vector<std::string> pendingOpen_;  // file URIs, in arrival order
  // Opened files being read, oldest batch first.
  std::deque<std::shared_ptr<LetturaFile>> letture_;
  // A call's worth of them is being read or is with the page.
  bool consegnaInCorso_ = false;
};

}  // namespace quibra
