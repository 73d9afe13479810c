#pragma once
// A platform without a display: it keeps windows and web views as records,
// writes every call to `calls` as one line, and fails the operations a test
// scripts to fail. Posted tasks run when the test drains them.
#include <chrono>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/fake_desktop.h"
#include "host/platform.h"
#include "host/scripted_failures.h"

namespace host {

class FakeHost final : public Platform {
 public:
  struct View {
    std::string window;
    WebViewOptions options;
    Rect bounds;
    bool visible = true;
    std::string uri;
    double zoom = 1;
    std::vector<std::string> scripts;  // evaluated, in order
    std::vector<std::string> user_scripts;  // run at each document start
    bool block_trackers = false;
  };
  struct Window {
    WindowOptions options;
    bool visible = true;
    bool minimized = false;
    bool maximized = false;
    bool hold_close = false;
    WindowTheme theme = WindowTheme::System;
  };
  struct Emitted {
    std::string webview;
    std::string event;
    std::string payload;
  };

  // Every call as "operation arg arg ...", in order.
  std::vector<std::string> calls;
  // The tray, menu, shortcut, dialog, opener and autostart services; they write to `calls` too.
  FakeDesktop desktop_fakes{calls};
  // The physical pixels per logical pixel every window reports.
  double scale = 1;
  std::vector<Emitted> emitted;
  std::map<std::string, Window, std::less<>> windows;
  std::map<std::string, View, std::less<>> views;
  std::vector<std::string> view_order;  // creation order of live views
  // The answers of the next evaluate_script_with_result calls; "null" once empty.
  std::deque<base::Result<std::string>> script_results;
  // How long after the call each of the next answers is due (none once empty);
  // drain() runs an answer only once it is due. A negative delay drops the
  // answer's callback unrun, as a view closed meanwhile would.
  std::deque<std::chrono::milliseconds> script_delays;

  // The next call of `operation` (e.g. "hide_webview") fails with `text`.
  void fail_next(std::string operation, std::string text);
  // Runs posted tasks, and timed ones that are due, until none is left;
  // returns how many ran.
  size_t drain();
  // Timed tasks not yet due.
  size_t pending_timed() const { return timed_.size(); }
  // Delivers an invocation to the installed handler, as a chrome view would.
  void invoke(Invocation invocation);
  const View* view(std::string_view label) const;

  // UiThread
  void post(std::function<void()> task) override;
  void run(std::function<void()> ready) override;
  void quit() override { quit_ = true; }
  bool quit_called() const { return quit_; }

  // WindowHost
  base::Result<void> create_window(std::string_view label, const WindowOptions& options) override;
  bool has_window(std::string_view label) const override;
  std::vector<std::string> window_labels() const override;
  base::Result<void> set_window_size(std::string_view label, double width, double height) override;
  base::Result<void> set_window_min_size(std::string_view label, double width, double height) override;
  base::Result<void> set_window_title(std::string_view label, std::string_view title) override;
  base::Result<void> show_window(std::string_view label) override;
  base::Result<void> hide_window(std::string_view label) override;
  base::Result<void> present_window(std::string_view label) override;
  base::Result<void> destroy_window(std::string_view label) override;
  base::Result<void> set_window_icon(std::string_view label, std::span<const uint8_t> rgba, uint32_t width,
                                     uint32_t height) override;
  base::Result<void> minimize_window(std::string_view label) override;
  base::Result<void> unminimize_window(std::string_view label) override;
  base::Result<void> toggle_maximize_window(std::string_view label) override;
  base::Result<bool> is_window_maximized(std::string_view label) const override;
  base::Result<void> set_window_theme(std::string_view label, WindowTheme theme) override;
  base::Result<void> start_window_drag(std::string_view label) override;
  base::Result<void> set_hold_close(std::string_view label, bool hold) override;
  base::Result<PhysicalSize> inner_size(std::string_view label) const override;
  double scale_factor(std::string_view label) const override;
  void set_window_event_handler(std::function<void(const WindowEvent&)> handler) override;
  void send_window_event(const WindowEvent& event);

  // WebViewHost
  base::Result<void> create_webview(std::string_view window, std::string_view label,
                                    const WebViewOptions& options) override;
  std::vector<std::string> webview_labels(std::string_view window) const override;
  std::optional<std::string> webview_window(std::string_view label) const override;
  base::Result<void> load_uri(std::string_view label, std::string_view uri) override;
  base::Result<void> reload(std::string_view label) override;
  base::Result<void> go_back(std::string_view label) override;
  base::Result<void> go_forward(std::string_view label) override;
  base::Result<void> stop_loading(std::string_view label) override;
  base::Result<std::string> current_uri(std::string_view label) const override;
  base::Result<void> set_zoom(std::string_view label, double factor) override;
  base::Result<void> focus_webview(std::string_view label) override;
  base::Result<void> show_webview(std::string_view label) override;
  base::Result<void> hide_webview(std::string_view label) override;
  base::Result<void> set_webview_bounds(std::string_view label, const Rect& rect) override;
  base::Result<void> reparent_webview(std::string_view label, std::string_view window) override;
  base::Result<void> close_webview(std::string_view label) override;
  base::Result<void> evaluate_script(std::string_view label, std::string_view script) override;
  base::Result<void> evaluate_script_with_result(std::string_view label, std::string_view script,
                                                 std::function<void(base::Result<std::string>)> done) override;
  base::Result<void> add_user_script(std::string_view label, std::string_view script) override;
  base::Result<void> set_user_script(std::string_view label, std::string_view script) override;
  base::Result<void> set_block_trackers(std::string_view label, bool block) override;
  bool is_tab_view(std::string_view label) const override;
  TabObserver* tab_observer(std::string_view label) const override;

  DesktopServices desktop() override { return desktop_fakes.services(); }

  // Bridge and EventSink
  void set_invoke_handler(std::function<void(Invocation)> handler) override;
  base::Result<void> emit_to(std::string_view webview_label, std::string_view event,
                             std::string_view payload) override;

 private:
  // Records the call; the scripted failure of `operation`, if any.
  base::Result<void> record(std::string_view operation, std::string line);
  base::Result<View*> find_view(std::string_view label);

  ScriptedFailures failures_;
  std::deque<std::function<void()>> tasks_;
  struct Timed {
    std::chrono::steady_clock::time_point due;
    std::function<void()> task;
  };
  std::vector<Timed> timed_;
  std::function<void(const WindowEvent&)> window_handler_;
  std::function<void(Invocation)> invoke_handler_;
  bool quit_ = false;
};

}  // namespace host
