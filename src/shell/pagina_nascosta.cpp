#include "shell/pagina_nascosta.h"

#include <cstring>

namespace quibra {

void velocitaPienaNascosta(WebKitSettings* settings) {
  // WebKitGTK throttles the timers of a page that is not visible (chained
  // zero-delay timers take most of a second each), suspends its CSS
  // animations, and lets the page process be suppressed as a background one.
  // A long job must run as fast hidden as shown.
  static const char* const spenti[] = {
      "HiddenPageDOMTimerThrottling",
      "HiddenPageDOMTimerThrottlingAutoIncreases",
      "HiddenPageCSSAnimationSuspension",
      "PageVisibilityBasedProcessSuppression",
  };
  WebKitFeatureList* tutte = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(tutte); ++i) {
    WebKitFeature* f = webkit_feature_list_get(tutte, i);
    for (const char* nome : spenti)
      if (std::strcmp(webkit_feature_get_identifier(f), nome) == 0)
        webkit_settings_set_feature_enabled(settings, f, FALSE);
  }
  webkit_feature_list_unref(tutte);
}

}  // namespace quibra
