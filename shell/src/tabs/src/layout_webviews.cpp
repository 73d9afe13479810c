/*
 * Hides the window's views that the list omits, except the chrome view, then places and shows the
 * listed ones in list order.
 */
#include <algorithm>
#include <set>

#include "tabs/tab_commands.h"

namespace tabs {

base::Result<void> layout_webviews(host::WebViewHost& views, std::string_view window,
                                   const std::vector<WebviewLayout>& layouts) {
  std::set<std::string_view> listed;
  for (const WebviewLayout& l : layouts) listed.insert(l.tab_id);
  const std::string chrome = chrome_label(window);
  const std::vector<std::string> labels = views.webview_labels(window);
  for (const std::string& label : labels)
    if (label != chrome && !listed.contains(label)) (void)views.hide_webview(label);  // a failed hide is ignored
  for (const WebviewLayout& l : layouts) {
    // Ids unknown to this window are skipped, so a stale entry does not stop the rest.
    if (l.tab_id == chrome || std::ranges::find(labels, l.tab_id) == labels.end()) continue;
    // Bounds come first, so a hidden view is not shown at its old place.
    if (auto r = views.set_webview_bounds(l.tab_id, host::at_least_one_pixel(l.rect)); !r) return r;
    if (auto r = views.show_webview(l.tab_id); !r) return r;
  }
  return {};
}

}  // namespace tabs
