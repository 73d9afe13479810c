#pragma once
// Web views by label inside windows. Called on the UI thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "host/rect.h"

namespace host {

// What a tab view reports, on the UI thread, to the one observer its creator
// gave it. The observer lives as long as the view.
class TabObserver {
 public:
  virtual ~TabObserver() = default;
  virtual void title_changed(std::string_view title) = 0;
  // The top-level document's address changed: a navigation started, was
  // redirected or moved within the document. A sub-frame's never reports here.
  virtual void url_changed(std::string_view url) = 0;
  // Whether the https-only rule refuses a navigation to `url`, asked before
  // any navigation of any frame: the runtime cannot tell the frame yet.
  virtual bool https_only_refuses(std::string_view url) = 0;
  // A navigation of the top-level document that the https-only rule refused
  // before it was sent. (A sub-frame's goes on over https in place.)
  virtual void https_refused(std::string_view url) = 0;
  virtual void load_changed(std::string_view url, bool finished) = 0;
  // The page asked for a new window; the runtime opens none.
  virtual void new_window(std::string_view url) = 0;
  // A download asks where to go: `suggested_name` is the runtime's file name
  // (may be empty), `downloads_dir` the user's Downloads folder (empty when
  // unknown). Answers the path to write, empty for the runtime's own choice.
  virtual std::string download_requested(std::string_view url, std::string_view suggested_name,
                                         std::string_view downloads_dir) = 0;
  virtual void download_finished(std::string_view url, const std::optional<std::string>& path, bool success) = 0;
  // The request filter answered a tracker request with an empty response.
  virtual void tracker_blocked(std::string_view url) = 0;
  // Whether the page's request for `key` ("camera", "mic", "geo", "notif")
  // from `origin` is refused at once; otherwise the runtime decides.
  virtual bool permission_blocked(std::string_view origin, std::string_view key) = 0;
};

struct WebViewOptions {
  std::string url;
  Rect rect;
  // A chrome view: served the embedded front end and given the command
  // channel. Other views (tabs) get neither.
  bool chrome = false;
  std::string user_agent;  // empty: the runtime's own
  bool incognito = false;
  // A tab view made by the tab commands: the only views tab look-ups find.
  bool tab = false;
  // Run at the start of every top-level document, before the page's scripts.
  std::string user_script;
  // Whether the request filter answers tracker requests empty.
  bool block_trackers = false;
  std::shared_ptr<TabObserver> observer;
};

class WebViewHost {
 public:
  virtual ~WebViewHost() = default;
  virtual base::Result<void> create_webview(std::string_view window, std::string_view label,
                                            const WebViewOptions& options) = 0;
  // The labels of the web views attached to the window, in creation order.
  virtual std::vector<std::string> webview_labels(std::string_view window) const = 0;
  // The window a web view belongs to.
  virtual std::optional<std::string> webview_window(std::string_view label) const = 0;
  virtual base::Result<void> load_uri(std::string_view label, std::string_view uri) = 0;
  virtual base::Result<void> reload(std::string_view label) = 0;
  virtual base::Result<void> go_back(std::string_view label) = 0;
  virtual base::Result<void> go_forward(std::string_view label) = 0;
  virtual base::Result<void> stop_loading(std::string_view label) = 0;
  virtual base::Result<std::string> current_uri(std::string_view label) const = 0;
  virtual base::Result<void> set_zoom(std::string_view label, double factor) = 0;
  virtual base::Result<void> focus_webview(std::string_view label) = 0;
  virtual base::Result<void> show_webview(std::string_view label) = 0;
  virtual base::Result<void> hide_webview(std::string_view label) = 0;
  virtual base::Result<void> set_webview_bounds(std::string_view label, const Rect& rect) = 0;
  virtual base::Result<void> reparent_webview(std::string_view label, std::string_view window) = 0;
  virtual base::Result<void> close_webview(std::string_view label) = 0;
  // Runs script in the view's top-level document, not waiting for it.
  virtual base::Result<void> evaluate_script(std::string_view label, std::string_view script) = 0;
  // Runs script and hands its value as JSON (or the exception's text) to `done` on the UI thread.
  virtual base::Result<void> evaluate_script_with_result(std::string_view label, std::string_view script,
                                                         std::function<void(base::Result<std::string>)> done) = 0;
  // Adds a script run at the start of every top-level document of the view.
  virtual base::Result<void> add_user_script(std::string_view label, std::string_view script) = 0;
  // Replaces the view's start-of-document scripts by `script`, from its next document on.
  virtual base::Result<void> set_user_script(std::string_view label, std::string_view script) = 0;
  // Switches the view's tracker filter, at once.
  virtual base::Result<void> set_block_trackers(std::string_view label, bool block) = 0;
  // True for a view made as a tab (`WebViewOptions::tab`).
  virtual bool is_tab_view(std::string_view label) const = 0;
  // The observer given at creation, or nullptr.
  virtual TabObserver* tab_observer(std::string_view label) const = 0;
};

}  // namespace host
