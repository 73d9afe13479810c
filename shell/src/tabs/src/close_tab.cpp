#include "tabs/tab_commands.h"

namespace tabs {

base::Result<void> close_tab(host::Platform& app, std::string_view window, std::string_view tab_id) {
  auto label = window_tab(app, window, tab_id);
  if (!label) return {};  // nothing of that id in this window: nothing to close
  // The host forgets the label at once, so a tab made next under the same id is a new view.
  return app.close_webview(*label);
}

}  // namespace tabs
