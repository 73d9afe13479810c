/*
 * Sends an existing tab of the window to a URL. The URL is parsed before the tab is looked up, so
 * when both are wrong the caller gets the URL error.
 */
#include "tabs/tab_commands.h"
#include "tabs/tab_event.h"
#include "url/url.h"

namespace tabs {

base::Result<void> navigate_tab(host::Platform& app, std::string_view window, std::string_view tab_id,
                                std::string_view url) {
  auto parsed = url::parse_with_reason(url);
  if (!parsed)
    return base::fail("invalid url " + std::string(url) + ": " + std::string(url::reason_text(parsed.error())));
  auto label = window_tab(app, window, tab_id);
  if (!label) return std::unexpected(label.error());
  return app.load_uri(*label, parsed->serialize());
}

base::Result<std::string> window_tab(const host::Platform& app, std::string_view window, std::string_view tab_id) {
  // Only a tab view of the invoking window.
  auto label = tab_webview(app, tab_id);
  // An unknown id and a tab of another window give the same error.
  if (!label || app.webview_window(*label) != window) return base::fail("no webview " + std::string(tab_id));
  return *label;
}

}  // namespace tabs
