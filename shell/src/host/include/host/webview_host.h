#pragma once
// Web views by label inside windows. Called on the UI thread.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "host/rect.h"

namespace host {

struct WebViewOptions {
  std::string url;
  Rect rect;
  // A chrome view: served the embedded front end and given the command
  // channel. Other views (tabs) get neither.
  bool chrome = false;
  std::string user_agent;  // empty: the runtime's own
  bool incognito = false;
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
};

}  // namespace host
