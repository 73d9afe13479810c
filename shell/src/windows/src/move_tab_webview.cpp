#include "shell/json_record.h"
#include "tabs/privacy.h"
#include "tabs/tab_commands.h"
#include "tabs/tab_event.h"
#include "windows/browser_windows.h"

namespace windows {

std::string tab_adopted_payload(std::string_view tab_id, const base::JsonValue& meta) {
  std::string sorted;
  tabs::append_sorted_json(sorted, meta);
  return shell::JsonRecord().string("tabId", tab_id).raw("meta", sorted).finish();
}

base::Result<void> move_tab_webview(host::Platform& app, std::string_view tab_id, std::string_view target_window,
                                    const base::JsonValue& meta) {
  if (!app.has_window(target_window)) return base::fail("no window " + std::string(target_window));
  // Any window's tab: the chrome that drags a tab out names it from its own store.
  if (auto label = tabs::tab_webview(app, tab_id)) {
    if (auto r = app.hide_webview(*label); !r) return r;
    // GTK reparenting keeps the view itself, so its page, signal handlers and
    // user scripts come along; a tab already in the target stays where it is.
    if (app.webview_window(*label) != target_window)
      if (auto r = app.reparent_webview(*label, target_window); !r) return r;
  }
  return app.emit_to(tabs::chrome_label(target_window), kTabAdoptedEvent, tab_adopted_payload(tab_id, meta));
}

}  // namespace windows
