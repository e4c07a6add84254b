#pragma once
// The web view and what it answers: its navigation and loads, the page's
// messages, the page's file chooser, files dropped on it and files opened
// from the system. Its work is spread over one file per job: the view
// (vista_web.cpp), navigation and loads (navigazione.cpp), page messages
// (messaggi_pagina.cpp) and the file chooser (scelta_file.cpp); opened files
// go to the page through ConsegnaFile, dropped ones come from Rilascio.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/avvio.h"
#include "shell/consegna_file.h"
#include "shell/rilascio.h"

namespace quibra {

class Bridge;

class VistaWeb {
 public:
  // What it reports and reads, given by the application.
  struct Legami {
    std::function<GtkWindow*()> finestra;  // the parent of its dialogs
    std::function<std::string()> lingua;   // of its alerts
    std::function<void()> caricata;        // a page load finished
    std::function<void()> nonCarica;       // the first address never loaded
  };
  // The start-up values and the bridge must outlive the view.
  VistaWeb(const ValoriAvvio& valori, Bridge& bridge, Legami legami);
  ~VistaWeb();
  VistaWeb(const VistaWeb&) = delete;
  VistaWeb& operator=(const VistaWeb&) = delete;

  // Builds the view, its settings and signals; once, at launch. porta: the
  // local server's, the one origin the view trusts.
  void crea(std::uint16_t porta);
  // Loads the first address, tried again a few times when it fails.
  void carica(std::string primoIndirizzo);
  // The view; null before the launch and once it is gone.
  [[nodiscard]] WebKitWebView* vista() const { return web_; }

  // Files opened from the system: kept until the page has loaded, then
  // handed to it batch by batch.
  void apriFile(const std::vector<std::string>& uris);
  void deliverOpenFiles();

 private:
  static gboolean onScriptMessageWithReplyReceived(WebKitUserContentManager*, JSCValue* body,
                                                   WebKitScriptMessageReply* reply, gpointer self);
  static void onDestroy(GtkWidget*, gpointer self);

  // Navigation and loads.
  static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType,
                                 gpointer self);
  static void onLoadChanged(WebKitWebView*, WebKitLoadEvent, gpointer self);
  static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError*, gpointer self);
  static gboolean onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self);
  // The first page load failed: load the first address again, or give up.
  void riprovaPrimoIndirizzo();

  // The page's file chooser.
  static gboolean onRunFileChooser(WebKitWebView*, WebKitFileChooserRequest*, gpointer self);

  const ValoriAvvio& valori_;
  Bridge& bridge_;
  const Legami legami_;
  std::uint16_t porta_ = 0;
  WebKitWebView* web_ = nullptr;

  ConsegnaFile consegna_;
  Rilascio rilascio_;
  bool loaded_ = false;
  // WebKit ends a failed load with "finished" too; that one is not a page.
  bool caricamentoFallito_ = false;
  std::string primoIndirizzo_;
  int tentativiCaricamento_ = 0;
  unsigned riprovaTimer_ = 0;
};

}  // namespace quibra
