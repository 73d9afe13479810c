/*
 * Opens a tab as a new host webview and later changes its privacy settings. One PrivacyConfig
 * feeds three places, the page script, the native tracker filter and the TabCallbacks observer,
 * and an update has to reach all three or they would disagree. Creation checks the label and the
 * URL before it calls create_webview, so a refused request makes no view.
 */
#include <algorithm>
#include <memory>

#include "tabs/tab_callbacks.h"
#include "tabs/tab_commands.h"
#include "tabs/tab_event.h"
#include "url/url.h"

namespace tabs {

namespace {

// Labels of the shell's own views, which no tab may take.
bool is_reserved_tab_id(std::string_view id) {
  // The prefix test covers what chrome_label makes for any window, such as chrome and chrome-w2;
  // an id like chromed is refused with them.
  return id == "main" || id == "gpu-view" || id.starts_with("chrome");
}

}  // namespace

base::Result<void> create_tab(host::Platform& app, std::string_view window, const CreateTabArgs& args) {
  const std::vector<std::string> labels = app.webview_labels(window);
  if (args.tab_id == chrome_label(window) || std::ranges::find(labels, args.tab_id) != labels.end())
    return base::fail("webview " + args.tab_id + " already exists");
  if (is_reserved_tab_id(args.tab_id)) return base::fail("invalid tab id " + args.tab_id);
  auto parsed = url::parse_with_reason(args.url);
  if (!parsed) return base::fail("invalid url " + args.url + ": " + std::string(url::reason_text(parsed.error())));
  host::WebViewOptions options;
  options.url = parsed->serialize();
  options.rect = host::at_least_one_pixel(args.rect);
  options.user_agent = std::string(kTabUserAgent);
  options.incognito = args.incognito;
  options.tab = true;
  options.user_script = privacy_script(args.privacy);
  options.block_trackers = args.privacy.block_trackers;
  options.observer = std::make_shared<TabCallbacks>(app, args.tab_id, args.privacy);
  if (auto r = app.create_webview(window, args.tab_id, options); !r)
    return base::fail("failed to create tab webview: " + r.error());
  if (!args.visible)
    if (auto r = app.hide_webview(args.tab_id); !r) return r;
  return {};
}

base::Result<void> update_tab_privacy(host::Platform& app, std::string_view window, const UpdatePrivacyArgs& args) {
  auto label = window_tab(app, window, args.tab_id);
  if (!label) return std::unexpected(label.error());
  // A null observer and one of another type both leave the cast as null, and both are reported as
  // a missing webview.
  auto* callbacks = dynamic_cast<TabCallbacks*>(app.tab_observer(*label));
  if (!callbacks) return base::fail("no webview " + args.tab_id);
  callbacks->set_privacy(args.privacy);
  if (auto r = app.set_block_trackers(*label, args.privacy.block_trackers); !r) return r;
  return app.set_user_script(*label, privacy_script(args.privacy));
}

}  // namespace tabs
