#include <algorithm>

#include "tabs/tab_commands.h"
#include "url/url.h"

namespace tabs {

base::Result<void> navigate_tab(host::WebViewHost& views, std::string_view window, std::string_view tab_id,
                                std::string_view url) {
  auto parsed = url::parse(url);
  if (!parsed) return base::fail("invalid url " + std::string(url) + ": not an absolute URL");
  const std::vector<std::string> labels = views.webview_labels(window);
  if (tab_id == chrome_label(window) || std::ranges::find(labels, tab_id) == labels.end())
    return base::fail("no webview " + std::string(tab_id));
  return views.load_uri(tab_id, parsed->serialize());
}

}  // namespace tabs
