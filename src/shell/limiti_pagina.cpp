#include "shell/limiti_pagina.h"

#include <vector>

#include "shell/menu_contestuale.h"

namespace quibra {

namespace {
// Nothing is ever saved to disk behind the page's back: WebKit would put it in
// the Downloads folder without asking.
void onDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer) {
  webkit_download_cancel(download);
}

gboolean onContextMenu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                       gpointer debug) {
  std::vector<WebKitContextMenuItem*> items;
  std::vector<VoceContesto> voci;
  for (GList* l = webkit_context_menu_get_items(menu); l; l = l->next) {
    auto* item = static_cast<WebKitContextMenuItem*>(l->data);
    items.push_back(item);
    voci.push_back({static_cast<int>(webkit_context_menu_item_get_stock_action(item)),
                    webkit_context_menu_item_is_separator(item) != FALSE});
  }
  const std::vector<bool> tenute = vociContestoTenute(voci, debug != nullptr);
  bool vuoto = true;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (tenute[i])
      vuoto = false;
    else
      webkit_context_menu_remove(menu, items[i]);
  }
  return vuoto;  // TRUE: no menu at all
}

gboolean onEnterFullscreen(WebKitWebView*, gpointer) { return TRUE; }

// alert, confirm and prompt answer at once and show nothing: confirm false,
// prompt null; leaving the page is never held up.
gboolean onScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer) {
  switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
      webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
      break;
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
      webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
      break;
    default:
      break;
  }
  return TRUE;
}

gboolean onPrint(WebKitWebView*, WebKitPrintOperation*, gpointer) { return TRUE; }
}  // namespace

void limitaPagina(WebKitWebView* web, WebKitWebContext* ctx, bool debug) {
  // Refused in the page itself (its request fails), and should one get
  // through, the window never follows.
  webkit_settings_set_enable_fullscreen(webkit_web_view_get_settings(web), FALSE);
  g_signal_connect(ctx, "download-started", G_CALLBACK(onDownloadStarted), nullptr);
  g_signal_connect(web, "context-menu", G_CALLBACK(onContextMenu), debug ? GINT_TO_POINTER(1) : nullptr);
  g_signal_connect(web, "enter-fullscreen", G_CALLBACK(onEnterFullscreen), nullptr);
  g_signal_connect(web, "script-dialog", G_CALLBACK(onScriptDialog), nullptr);
  g_signal_connect(web, "print", G_CALLBACK(onPrint), nullptr);
}

}  // namespace quibra
