#include <algorithm>

#include "tabs/tab_commands.h"
#include "url/url.h"

namespace tabs {

base::Result<void> create_tab(host::WebViewHost& views, std::string_view window, const CreateTabArgs& args) {
  const std::vector<std::string> labels = views.webview_labels(window);
  if (args.tab_id == chrome_label(window) || std::ranges::find(labels, args.tab_id) != labels.end())
    return base::fail("webview " + args.tab_id + " already exists");
  auto parsed = url::parse(args.url);
  if (!parsed) return base::fail("invalid url " + args.url + ": not an absolute URL");
  host::WebViewOptions options;
  options.url = parsed->serialize();
  options.rect = host::at_least_one_pixel(args.rect);
  options.user_agent = std::string(kTabUserAgent);
  options.incognito = args.incognito;
  if (auto r = views.create_webview(window, args.tab_id, options); !r)
    return base::fail("failed to create tab webview: " + r.error());
  if (!args.visible)
    if (auto r = views.hide_webview(args.tab_id); !r) return r;
  return {};
}

}  // namespace tabs
