#include "shell/menu_contestuale.h"

#include <webkit2/webkit2.h>

namespace quibra {

namespace {
bool azioneTenuta(int azione, bool debug) {
  switch (azione) {
    case WEBKIT_CONTEXT_MENU_ACTION_CUT:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT:
    case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
    case WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS:
    case WEBKIT_CONTEXT_MENU_ACTION_UNICODE:
    case WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI:
    case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS:
    case WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND:
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_GRAMMAR:
      return true;
    case WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT:
      return debug;
    default:
      // Links, images, media, navigation and anything added later: they
      // fetch or open addresses the navigation rules refuse.
      return false;
  }
}
}  // namespace

std::vector<bool> vociContestoTenute(const std::vector<VoceContesto>& voci, bool debug) {
  std::vector<bool> tenute(voci.size(), false);
  // A separator is kept only if a kept item comes before it (since the last
  // kept separator) and another one after it.
  bool primaUnaVoce = false;
  std::size_t separatoreInAttesa = voci.size();
  for (std::size_t i = 0; i < voci.size(); ++i) {
    if (voci[i].separatore) {
      if (primaUnaVoce && separatoreInAttesa == voci.size()) separatoreInAttesa = i;
      continue;
    }
    if (!azioneTenuta(voci[i].azione, debug)) continue;
    tenute[i] = true;
    if (separatoreInAttesa != voci.size()) tenute[separatoreInAttesa] = true;
    separatoreInAttesa = voci.size();
    primaUnaVoce = true;
  }
  return tenute;
}

}  // namespace quibra
