#pragma once
// The tab commands of a browser window: tab web views made, placed and hidden
// through the platform's web-view host.
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "host/rect.h"
#include "host/webview_host.h"

namespace tabs {

// The fixed desktop user agent every tab announces.
inline constexpr std::string_view kTabUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/126.0.0.0 "
    "Safari/537.36";

// "chrome" for the window "main", otherwise "chrome-" followed by the window label.
std::string chrome_label(std::string_view window);

struct PrivacyConfig {
  bool block_trackers = false;
  bool fingerprint_resistance = false;
  bool https_only = false;
  base::JsonValue permissions;  // null when absent
  double seed = 0;
  bool test_hooks = false;
};

struct CreateTabArgs {
  std::string tab_id;
  std::string url;
  host::Rect rect;
  bool visible = true;
  bool incognito = false;
  PrivacyConfig privacy;
};

struct WebviewLayout {
  std::string tab_id;
  host::Rect rect;
};

// Readers of the commands' JSON arguments. A rect needs all four numbers and
// refuses a key given twice; other keys are ignored.
base::Result<host::Rect> read_webview_rect(const base::JsonValue& value);
base::Result<PrivacyConfig> read_privacy_config(const base::JsonValue& value);
base::Result<CreateTabArgs> read_create_tab_args(const base::JsonValue& args);
base::Result<std::vector<WebviewLayout>> read_layouts(const base::JsonValue& args);

// Makes the tab's web view in `window` at its rect, hidden unless visible.
base::Result<void> create_tab(host::WebViewHost& views, std::string_view window, const CreateTabArgs& args);

// Hides the window's tab views not listed, then places and shows the listed ones in order.
base::Result<void> layout_webviews(host::WebViewHost& views, std::string_view window,
                                   const std::vector<WebviewLayout>& layouts);

// Loads the parsed URL's serialisation in the window's tab `tab_id`.
base::Result<void> navigate_tab(host::WebViewHost& views, std::string_view window, std::string_view tab_id,
                                std::string_view url);

}  // namespace tabs
