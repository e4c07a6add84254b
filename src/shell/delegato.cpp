#include "shell/delegato.h"

#include <gdk/gdkkeysyms.h>
#include <gio/gio.h>

#include <string_view>

#include "app/lingua.h"
#include "app/valori.h"
#include "selftest/autotest.h"
#include "shell/desktop_gtk.h"
#include "shell/file_aperti.h"
#include "shell/menu.h"
#include "shell/regole_navigazione.h"
#include "shell/stato_finestra.h"
#include "shell/tema.h"
#include "shell/valori_js.h"

namespace quibra {

std::unique_ptr<AppDelegate> delegate;

AppDelegate::AppDelegate()
    : desktop(std::make_unique<DesktopGtk>(*this)), bridge(std::make_unique<Bridge>(*desktop)) {}

AppDelegate::~AppDelegate() {
  if (salvaStatoTimer_) g_source_remove(salvaStatoTimer_);
}

// GObject signal handlers, gathered so they can reach the delegate's privates.
struct Segnali {
  static gboolean messaggio(WebKitUserContentManager*, JSCValue* body, WebKitScriptMessageReply* reply,
                            gpointer data) {
    auto* d = static_cast<AppDelegate*>(data);
    JSCContext* ctx = jsc_value_get_context(body);
    g_object_ref(ctx);
    webkit_script_message_reply_ref(reply);
    auto rispondi = [ctx, reply](Risposta r) {
      if (r.eErrore()) {
        webkit_script_message_reply_return_error_message(reply, r.testo().c_str());
      } else {
        JSCValue* v = jsDaRisposta(ctx, r);
        webkit_script_message_reply_return_value(reply, v);
        g_object_unref(v);
      }
      webkit_script_message_reply_unref(reply);
      g_object_unref(ctx);
    };
    // WebKitGTK does not say which frame sent the message: honour it only
    // while the main frame shows our own server.
    const gchar* uri = d->web ? webkit_web_view_get_uri(d->web) : nullptr;
    if (!uri || !origineFidata(uri, d->server.port())) {
      rispondi(Risposta::conErrore("bad message"));
      return TRUE;
    }
    d->bridge->ricevi(valoreDaJS(body), std::move(rispondi));
    return TRUE;
  }

  static gboolean politica(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                           gpointer data) {
    auto* d = static_cast<AppDelegate*>(data);
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
      return FALSE;  // responses keep WebKit's own handling
    WebKitNavigationAction* a =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* req = webkit_navigation_action_get_request(a);
    const gchar* uri = req ? webkit_uri_request_get_uri(req) : nullptr;
    const bool link = webkit_navigation_action_get_navigation_type(a) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
    Decisione dec = decidiNavigazione(uri ? uri : "", link, d->server.port());
    if (dec == Decisione::ApriFuori) apriConSistema(uri);
    // A new-window action never opens a second window: an allowed one is
    // simply not followed, so the page itself stays where it is.
    if (dec == Decisione::Consenti && type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION)
      webkit_policy_decision_use(decision);
    else
      webkit_policy_decision_ignore(decision);
    return TRUE;
  }

  static void caricamento(WebKitWebView*, WebKitLoadEvent ev, gpointer data) {
    auto* d = static_cast<AppDelegate*>(data);
    if (ev == WEBKIT_LOAD_STARTED) d->caricamentoFallito = false;
    if (ev != WEBKIT_LOAD_FINISHED) return;
    if (d->caricamentoFallito) {
      d->caricamentoFallito = false;
      return;
    }
    d->paginaCaricata();
  }

  static gboolean caricamentoNonRiuscito(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* err,
                                         gpointer data) {
    static_cast<AppDelegate*>(data)->caricamentoFallito = true;
    // A navigation replaced by another is not worth a line.
    if (!g_error_matches(err, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) {
      // Never the query: the first address carries the access token.
      std::string_view senza(uri ? uri : "");
      senza = senza.substr(0, senza.find_first_of("?#"));
      g_printerr("quibra: the page did not load (%.*s): %s\n", static_cast<int>(senza.size()), senza.data(),
                 err ? err->message : "");
    }
    return FALSE;
  }

  static gboolean processoFinito(WebKitWebView* web, WebKitWebProcessTerminationReason, gpointer) {
    webkit_web_view_reload(web);
    return TRUE;
  }

  static gboolean sceltaFile(WebKitWebView*, WebKitFileChooserRequest* req, gpointer data) {
    auto* d = static_cast<AppDelegate*>(data);
    GtkFileChooserNative* dlg = gtk_file_chooser_native_new(
        nullptr, d->window ? GTK_WINDOW(d->window) : nullptr, GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dlg), TRUE);
    gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(dlg),
                                         webkit_file_chooser_request_get_select_multiple(req));
    g_object_ref(req);
    g_signal_connect(dlg, "response", G_CALLBACK(+[](GtkNativeDialog* dlg, gint resp, gpointer r) {
                       auto* req = static_cast<WebKitFileChooserRequest*>(r);
                       if (resp == GTK_RESPONSE_ACCEPT) {
                         GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dlg));
                         std::vector<const gchar*> v;
                         for (GSList* l = files; l; l = l->next)
                           v.push_back(static_cast<const gchar*>(l->data));
                         v.push_back(nullptr);
                         webkit_file_chooser_request_select_files(req, v.data());
                         g_slist_free_full(files, g_free);
                       } else {
                         webkit_file_chooser_request_cancel(req);
                       }
                       g_object_unref(req);
                       g_object_unref(dlg);
                     }),
                     req);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dlg));
    return TRUE;
  }

  static gboolean chiusura(GtkWidget*, GdkEvent*, gpointer data) {
    auto* d = static_cast<AppDelegate*>(data);
    if (d->chiusuraConfermata) return FALSE;
    d->richiediChiusuraFinestra();
    return TRUE;
  }

  static gboolean cambioFinestra(GtkWidget*, GdkEvent*, gpointer data) {
    auto* d = static_cast<AppDelegate*>(data);
    // Saved shortly after the last change, not on every pixel of a drag.
    if (d->salvaStatoTimer_) g_source_remove(d->salvaStatoTimer_);
    d->salvaStatoTimer_ = g_timeout_add(
        400,
        [](gpointer p) -> gboolean {
          auto* d = static_cast<AppDelegate*>(p);
          d->salvaStatoTimer_ = 0;
          d->salvaStatoFinestra();
          return G_SOURCE_REMOVE;
        },
        d);
    return FALSE;
  }

  // The editing shortcuts go to the page first, as a key equivalent reaches
  // the web content before the menu: the page may use Control-Z or
  // Control-A for its own undo or selection, and WebKit applies the editing
  // command itself in text fields. The menu items still run the commands.
  static gboolean tasto(GtkWidget* w, GdkEventKey* ev, gpointer data) {
    auto* d = static_cast<AppDelegate*>(data);
    if (!d->web || gtk_window_get_focus(GTK_WINDOW(w)) != GTK_WIDGET(d->web)) return FALSE;
    const guint mods = ev->state & gtk_accelerator_get_default_mod_mask();
    if ((mods & ~GDK_SHIFT_MASK) != GDK_CONTROL_MASK) return FALSE;
    switch (gdk_keyval_to_lower(ev->keyval)) {
      case GDK_KEY_z:
        break;
      case GDK_KEY_x:
      case GDK_KEY_c:
      case GDK_KEY_v:
      case GDK_KEY_a:
        if (mods & GDK_SHIFT_MASK) return FALSE;
        break;
      default:
        return FALSE;
    }
    return gtk_widget_event(GTK_WIDGET(d->web), reinterpret_cast<GdkEvent*>(ev));
  }

  static void distrutta(GtkWidget*, gpointer data) {
    auto* d = static_cast<AppDelegate*>(data);
    d->window = nullptr;
    d->web = nullptr;
  }
};

void AppDelegate::buildMenu() {
  GMenuModel* m = creaMenu();
  gtk_application_set_menubar(app, m);
  g_object_unref(m);
}

void AppDelegate::mostraAvviso(const std::string& messaggio, const std::string& dettaglio) {
  GtkWidget* dlg = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s",
                                          messaggio.c_str());
  if (!dettaglio.empty())
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dlg), "%s", dettaglio.c_str());
  gtk_window_set_title(GTK_WINDOW(dlg), "quibra");
  gtk_dialog_run(GTK_DIALOG(dlg));
  gtk_widget_destroy(dlg);
}

void AppDelegate::configuraVistaWeb() {
  const bool selftest = envHas("QUIBRA_SELFTEST");
  WebKitWebsiteDataManager* dati;
  if (selftest) {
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
  g_object_unref(dati);
  // The page runs in WebKit's sandboxed web process.
  webkit_web_context_set_sandbox_enabled(ctx, TRUE);

  WebKitUserContentManager* ucm = webkit_user_content_manager_new();
  g_signal_connect(ucm, "script-message-with-reply-received::quibra", G_CALLBACK(Segnali::messaggio), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(ucm, "quibra", nullptr);
  WebKitUserScript* script =
      webkit_user_script_new(bridgeJS.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(ucm, script);
  webkit_user_script_unref(script);

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, envHas("QUIBRA_DEBUG"));
  // WebKitGTK does not throttle a hidden or minimised view the way the other
  // platform's inactive scheduling policy does, so nothing to switch off here.

  web = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", ctx, "user-content-manager", ucm,
                                     "settings", settings, nullptr));
  g_object_unref(ctx);
  g_object_unref(ucm);
  g_object_unref(settings);

  g_signal_connect(web, "decide-policy", G_CALLBACK(Segnali::politica), this);
  g_signal_connect(web, "load-changed", G_CALLBACK(Segnali::caricamento), this);
  g_signal_connect(web, "load-failed", G_CALLBACK(Segnali::caricamentoNonRiuscito), this);
  g_signal_connect(web, "web-process-terminated", G_CALLBACK(Segnali::processoFinito), this);
  g_signal_connect(web, "run-file-chooser", G_CALLBACK(Segnali::sceltaFile), this);
}

void AppDelegate::applicationDidFinishLaunching() {
  installaAzioniMenu(app);
  buildMenu();
  if (paginaRotta) {
    mostraAvviso(L("Il contenuto di quibra è danneggiato", "The content of quibra is damaged",
                   "Der Inhalt von quibra ist beschädigt", "Le contenu de quibra est endommagé"),
                 L("quibra non si aprirà. Scaricalo di nuovo dal sito di quibra.",
                   "quibra will not open. Please download it again from the quibra website.",
                   "quibra wird nicht geöffnet. Bitte laden Sie es erneut von der quibra-Website herunter.",
                   "quibra ne s’ouvrira pas. Veuillez le télécharger à nouveau depuis le site de quibra."));
    g_application_quit(G_APPLICATION(app));
    return;
  }
  if (!server.start(8757)) {
    mostraAvviso(L("quibra non riesce a partire", "quibra cannot start", "quibra kann nicht starten",
                   "quibra ne peut pas démarrer"),
                 "");
    g_application_quit(G_APPLICATION(app));
    return;
  }
  configuraVistaWeb();

  const bool selftest = envHas("QUIBRA_SELFTEST");
  const bool nascosta = selftest && !envHas("QUIBRA_SELFTEST_SHOW");
  window = gtk_application_window_new(app);
  gtk_window_set_title(GTK_WINDOW(window), "quibra");
  gtk_window_set_icon_name(GTK_WINDOW(window), "quibra");
  gtk_window_set_default_size(GTK_WINDOW(window), 1240, 840);
  GdkGeometry g{};
  g.min_width = 760;
  g.min_height = 560;
  gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &g, GDK_HINT_MIN_SIZE);
  aspettoFinestra(window, web);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  if (!selftest) {
    // A size and place remembered from an earlier run replace the centred default.
    if (auto s = leggiStatoFinestra(fileStatoFinestra())) {
      gtk_window_set_default_size(GTK_WINDOW(window), s->larghezza, s->altezza);
      if (s->posizione) gtk_window_move(GTK_WINDOW(window), s->x, s->y);
      if (s->massimizzata) gtk_window_maximize(GTK_WINDOW(window));
    }
    g_signal_connect(window, "configure-event", G_CALLBACK(Segnali::cambioFinestra), this);
    g_signal_connect(window, "window-state-event", G_CALLBACK(Segnali::cambioFinestra), this);
  }
  g_signal_connect(window, "delete-event", G_CALLBACK(Segnali::chiusura), this);
  g_signal_connect(window, "key-press-event", G_CALLBACK(Segnali::tasto), this);
  g_signal_connect(window, "destroy", G_CALLBACK(Segnali::distrutta), this);

  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(web));
  aspettoFinestra(window, web);
  gtk_widget_show(GTK_WIDGET(web));

  const std::string primo = "http://127.0.0.1:" + std::to_string(server.port()) + "/?k=" + gettone;
  webkit_web_view_load_uri(web, primo.c_str());

  if (nascosta) {
    // Never on screen and not in the task bar, but realized so that the
    // visible-area snapshot has a surface at the window's size.
    gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window), TRUE);
    gtk_widget_realize(window);
    gtk_widget_realize(GTK_WIDGET(web));
  } else {
    gtk_window_present(GTK_WINDOW(window));
  }
  if (selftest) avviaTimerRiduci(GTK_WINDOW(window));
}

void AppDelegate::salvaStatoFinestra() {
  if (!window) return;
  StatoFinestra s;
  GdkWindow* gw = gtk_widget_get_window(window);
  s.massimizzata = gw && (gdk_window_get_state(gw) & GDK_WINDOW_STATE_MAXIMIZED);
  if (!s.massimizzata) {
    gtk_window_get_size(GTK_WINDOW(window), &s.larghezza, &s.altezza);
    gtk_window_get_position(GTK_WINDOW(window), &s.x, &s.y);
    s.posizione = true;
  } else if (auto prima = leggiStatoFinestra(fileStatoFinestra())) {
    // Keep the size to come back to when it is unmaximised.
    s.larghezza = prima->larghezza, s.altezza = prima->altezza, s.x = prima->x, s.y = prima->y;
    s.posizione = prima->posizione;
  }
  scriviStatoFinestra(fileStatoFinestra(), s);
}

void AppDelegate::paginaCaricata() {
  loaded = true;
  std::string lingua = linguaApp();
  if (lingua != uiLang) {
    uiLang = lingua;
    buildMenu();
  }
  deliverOpenFiles();
  if (envHas("QUIBRA_SELFTEST"))
    eseguiScriptAutotest(web, [] {
      if (delegate) delegate->richiediUscita();
    });
}

void AppDelegate::apriFile(const std::vector<std::string>& uris) {
  pendingOpen.insert(pendingOpen.end(), uris.begin(), uris.end());
  if (loaded) deliverOpenFiles();
}

// One batch of opened files, read on a worker thread so that a large or slow
// file never holds up the window; batches reach the page in arrival order.
struct LetturaFile {
  std::vector<FileDaAprire> file;
  std::string json;  // filled by the worker
  bool pronta = false;
};

void AppDelegate::deliverOpenFiles() {
  std::vector<std::string> uris;
  uris.swap(pendingOpen);
  // Only local files are read: a remote one would be read over the network.
  auto lettura = std::make_shared<LetturaFile>();
  lettura->file = fileLocali(uris);
  if (lettura->file.empty()) return;
  letture_.push_back(lettura);
  GTask* task = g_task_new(
      nullptr, nullptr,
      [](GObject*, GAsyncResult* res, gpointer data) {
        auto* l = static_cast<std::shared_ptr<LetturaFile>*>(g_task_get_task_data(G_TASK(res)));
        (*l)->pronta = true;
        static_cast<AppDelegate*>(data)->consegnaLetture();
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
    if (files.empty() || !web) continue;
    // WebKitGTK refuses arrays as arguments, so the list travels as JSON text.
    static const char* corpo =
        "const files = JSON.parse(filesJson);"
        "for (let i = 0; i < 200 && !window.quibraOpen; i++) await new Promise((r) => setTimeout(r, 50)); "
        "if (window.quibraOpen) await window.quibraOpen(files);";
    GVariantDict dict;
    g_variant_dict_init(&dict, nullptr);
    g_variant_dict_insert(&dict, "filesJson", "s", files.c_str());
    webkit_web_view_call_async_javascript_function(web, corpo, -1, g_variant_dict_end(&dict), nullptr,
                                                   nullptr, nullptr, nullptr, nullptr);
  }
}

void AppDelegate::occupato(std::function<void(bool)> completion) {
  if (!web || chiusuraConfermata) {
    completion(false);
    return;
  }
  auto* cb = new std::function<void(bool)>(std::move(completion));
  webkit_web_view_evaluate_javascript(
      web, "window.__quibraOccupato === true", -1, nullptr, nullptr, nullptr,
      [](GObject* src, GAsyncResult* res, gpointer data) {
        std::unique_ptr<std::function<void(bool)>> cb(static_cast<std::function<void(bool)>*>(data));
        JSCValue* v = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(src), res, nullptr);
        bool busy = v && jsc_value_is_boolean(v) && jsc_value_to_boolean(v);
        if (v) g_object_unref(v);
        (*cb)(busy);
      },
      cb);
}

bool AppDelegate::confermaChiusura() {
  GtkWidget* dlg =
      gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_WARNING, GTK_BUTTONS_NONE, "%s",
                             L("Un lavoro è in corso", "A job is in progress", "Eine Aufgabe läuft gerade",
                               "Un travail est en cours")
                                 .c_str());
  gtk_message_dialog_format_secondary_text(
      GTK_MESSAGE_DIALOG(dlg), "%s",
      L("Se chiudi quibra adesso, il lavoro si interrompe e il risultato va perso.",
        "If you close quibra now, the job stops and the result is lost.",
        "Wenn Sie quibra jetzt schliessen, wird die Aufgabe abgebrochen und das Ergebnis geht verloren.",
        "Si vous fermez quibra maintenant, le travail s’arrête et le résultat est perdu.")
          .c_str());
  gtk_window_set_title(GTK_WINDOW(dlg), "quibra");
  enum { kContinua = 1000, kChiudi = 1001 };
  gtk_dialog_add_button(
      GTK_DIALOG(dlg),
      L("Continua il lavoro", "Keep working", "Weiterarbeiten", "Continuer le travail").c_str(), kContinua);
  gtk_dialog_add_button(
      GTK_DIALOG(dlg),
      L("Chiudi lo stesso", "Close anyway", "Trotzdem schliessen", "Fermer quand même").c_str(), kChiudi);
  gtk_dialog_set_default_response(GTK_DIALOG(dlg), kContinua);
  gtk_window_set_keep_above(GTK_WINDOW(dlg), TRUE);
  const int r = gtk_dialog_run(GTK_DIALOG(dlg));
  gtk_widget_destroy(dlg);
  return r == kChiudi;
}

void AppDelegate::richiediUscita() {
  auto termina = [this] {
    chiusuraConfermata = true;
    if (window) gtk_widget_destroy(window);
    g_application_quit(G_APPLICATION(app));
  };
  if (chiusuraConfermata || !web) {
    termina();
    return;
  }
  // One question at a time: a second quit while the first waits is the same quit.
  if (uscitaInCorso_) return;
  uscitaInCorso_ = true;
  occupato([this, termina](bool busy) {
    const bool resta = busy && !confermaChiusura();
    uscitaInCorso_ = false;
    if (!resta) termina();
  });
}

void AppDelegate::richiediChiusuraFinestra() {
  if (chiusuraConfermata) {
    if (window) gtk_widget_destroy(window);
    return;
  }
  if (!web) {
    chiusuraConfermata = true;
    if (window) gtk_widget_destroy(window);
    return;
  }
  if (uscitaInCorso_) return;
  uscitaInCorso_ = true;
  occupato([this](bool busy) {
    const bool resta = busy && !confermaChiusura();
    uscitaInCorso_ = false;
    if (resta) return;
    chiusuraConfermata = true;
    // Closing the last window quits the application.
    if (window) gtk_widget_destroy(window);
  });
}

}  // namespace quibra
