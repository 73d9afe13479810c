#pragma once
// The tab commands of a browser window: tab web views made, placed and hidden
// through the platform's web-view host.
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "host/platform.h"
#include "host/rect.h"
#include "tabs/privacy.h"

namespace tabs {

// The fixed desktop user agent every tab announces.
inline constexpr std::string_view kTabUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/126.0.0.0 "
    "Safari/537.36";

// "chrome" for the window "main", otherwise "chrome-" followed by the window label.
std::string chrome_label(std::string_view window);


struct CreateTabArgs {
  std::string tab_id;
  std::string url;
  host::Rect rect;
  bool visible = true;
  bool incognito = false;
  PrivacyConfig privacy;
};

struct UpdatePrivacyArgs {
  std::string tab_id;
  PrivacyConfig privacy;
};

struct WebviewLayout {
  std::string tab_id;
  host::Rect rect;
};

// Readers of the commands' JSON arguments. A rect needs all four numbers and
// refuses a key given twice; other keys are ignored.
base::Result<host::Rect> read_webview_rect(const base::JsonValue& value);
base::Result<CreateTabArgs> read_create_tab_args(const base::JsonValue& args);
base::Result<UpdatePrivacyArgs> read_update_privacy_args(const base::JsonValue& args);
base::Result<std::vector<WebviewLayout>> read_layouts(const base::JsonValue& args);

// Makes the tab's web view in `window` at its rect, hidden unless visible,
// with the privacy script, the tracker filter and the tab's callbacks. Refuses
// an id taken in the window and the ids of the shell's own views ("main",
// "gpu-view", any beginning "chrome").
base::Result<void> create_tab(host::Platform& app, std::string_view window, const CreateTabArgs& args);

// Replaces the shell's copy of the tab's settings (permission decisions and the
// tracker filter follow at once) and the script of its next documents; the
// current document keeps the measures it was created with.
base::Result<void> update_tab_privacy(host::Platform& app, std::string_view window, const UpdatePrivacyArgs& args);

// Hides the window's tab views not listed, then places and shows the listed ones in order.
base::Result<void> layout_webviews(host::WebViewHost& views, std::string_view window,
                                   const std::vector<WebviewLayout>& layouts);

// The label of the tab view `tab_id` when it belongs to `window`; otherwise
// "no webview " followed by the id.
base::Result<std::string> window_tab(const host::Platform& app, std::string_view window, std::string_view tab_id);

// Loads the parsed URL's serialisation in the window's tab `tab_id`.
base::Result<void> navigate_tab(host::Platform& app, std::string_view window, std::string_view tab_id,
                                std::string_view url);

// Closes the window's tab view `tab_id`; an id the window has no tab of closes nothing.
base::Result<void> close_tab(host::Platform& app, std::string_view window, std::string_view tab_id);

// The operations on a tab that take no argument.
enum class TabOperation : unsigned char { GoBack, GoForward, Stop, Reload, Focus };
base::Result<void> run_tab_operation(host::Platform& app, std::string_view window, std::string_view tab_id,
                                     TabOperation operation);

// Sets the tab's zoom factor as given (1 is normal size). A factor the web
// view refuses is only logged: the command still succeeds.
base::Result<void> set_tab_zoom(host::Platform& app, std::string_view window, std::string_view tab_id, double factor);

// The script that mutes (or unmutes) every video and audio element of the
// document; muting keeps one mutation observer per document, in
// `window.__ombrixMuteObserver`, which mutes elements added later.
std::string mute_script(bool muted);
base::Result<void> set_tab_muted(host::Platform& app, std::string_view window, std::string_view tab_id, bool muted);

// The tab's current address, normalised by the URL parser; "invalid url: "
// and the parser's reason when it does not parse.
base::Result<std::string> get_tab_url(const host::Platform& app, std::string_view window, std::string_view tab_id);

}  // namespace tabs
