// The web view: its data store, sandbox, page script, message handler,
// settings and the signals its other parts answer.
#include "shell/vista_web.h"

#include "bridge/bridge.h"
#include "shell/limiti_pagina.h"
#include "shell/pagina_nascosta.h"

namespace quibra {

// The consegna_ getter reads web_ each time it is called, so ConsegnaFile sees the view that crea
// builds later, and null once onDestroy has cleared it. rilascio_ sends dropped URIs through
// apriFile, the same path as files opened from the system.
VistaWeb::VistaWeb(const ValoriAvvio& valori, Bridge& bridge, Legami legami)
    : valori_(valori),
      bridge_(bridge),
      legami_(std::move(legami)),
      consegna_({[this] { return web_; }, legami_.finestra, legami_.lingua}),
      rilascio_([this](const std::vector<std::string>& uris) { apriFile(uris); }) {}

// URIs are always queued first. They are handed over at once only when loaded_ is set; otherwise
// they wait for a later deliverOpenFiles.
void VistaWeb::apriFile(const std::vector<std::string>& uris) {
  consegna_.aggiungi(uris);
  if (loaded_) consegna_.deliverOpenFiles();
}

void VistaWeb::deliverOpenFiles() { consegna_.deliverOpenFiles(); }

// A pending retry timer is removed here so its callback never runs against a destroyed view.
VistaWeb::~VistaWeb() {
  if (riprovaTimer_) g_source_remove(riprovaTimer_);
}

// The address is kept so riprovaPrimoIndirizzo can load it again. web_ must already exist, so crea
// has to run first.
void VistaWeb::carica(std::string primoIndirizzo) {
  primoIndirizzo_ = std::move(primoIndirizzo);
  webkit_web_view_load_uri(web_, primoIndirizzo_.c_str());
}

// Clearing web_ makes vista() and the consegna_ getter return null once the widget is gone.
void VistaWeb::onDestroy(GtkWidget*, gpointer self) { static_cast<VistaWeb*>(self)->web_ = nullptr; }

void VistaWeb::crea(std::uint16_t porta) {
  porta_ = porta;
  WebKitWebsiteDataManager* dati;
  // Self-test runs get an ephemeral data manager, so they leave nothing on disk. Other runs keep
  // data and cache under a "quibra" folder in the user's data and cache directories.
  if (valori_.selftest.attivo) {
    dati = webkit_website_data_manager_new_ephemeral();
  } else {
    gchar* base = g_build_filename(g_get_user_data_dir(), "quibra", nullptr);
    gchar* cache = g_build_filename(g_get_user_cache_dir(), "quibra", nullptr);
    dati =
        webkit_website_data_manager_new("base-data-directory", base, "base-cache-directory", cache, nullptr);
    g_free(base);
    g_free(cache);
  }
  WebKitWebContext* ctx = webkit_web_context_new_with_website_data_manager(dati);
  // The context holds the manager from here on, so the local reference is dropped.
  g_object_unref(dati);
  // The page runs in WebKit's sandboxed web process.
  webkit_web_context_set_sandbox_enabled(ctx, TRUE);

  WebKitUserContentManager* ucm = webkit_user_content_manager_new();
  // The "::quibra" detail matches the handler name registered next, so only messages posted to
  // that name reach onScriptMessageWithReplyReceived.
  g_signal_connect(ucm, "script-message-with-reply-received::quibra",
                   G_CALLBACK(onScriptMessageWithReplyReceived), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(ucm, "quibra", nullptr);
  // The bridge script goes into the top frame only, at document start, before any page script
  // runs.
  WebKitUserScript* script =
      webkit_user_script_new(valori_.bridgeJS.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(ucm, script);
  webkit_user_script_unref(script);

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, valori_.debug);
  velocitaPienaNascosta(settings);

  web_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", ctx, "user-content-manager", ucm,
                                      "settings", settings, nullptr));
  limitaPagina(web_, ctx, valori_.debug);
  // The view keeps the context, content manager and settings through its construct properties, so
  // the creator's references are released.
  g_object_unref(ctx);
  g_object_unref(ucm);
  g_object_unref(settings);

  g_signal_connect(web_, "decide-policy", G_CALLBACK(onDecidePolicy), this);
  g_signal_connect(web_, "load-changed", G_CALLBACK(onLoadChanged), this);
  g_signal_connect(web_, "load-failed", G_CALLBACK(onLoadFailed), this);
  g_signal_connect(web_, "web-process-terminated", G_CALLBACK(onWebProcessTerminated), this);
  g_signal_connect(web_, "run-file-chooser", G_CALLBACK(onRunFileChooser), this);
  g_signal_connect(web_, "destroy", G_CALLBACK(onDestroy), this);
  // Drops are accepted on the view widget, which exists only from this point.
  rilascio_.accetta(GTK_WIDGET(web_));
}

}  // namespace quibra
