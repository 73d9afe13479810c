#pragma once
// The GTK platform's class, shared by its files.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gtk_desktop.h"
#include "host/alt_tap.h"
#include "host/platform.h"
#include "ui_assets/app_context.h"

namespace gtkhost {

class GtkPlatform;

// What a chrome view's message handler needs to route an invocation.
struct ChromeViewTag {
  GtkPlatform* platform;
  std::string label;
};

// What a tab view's signal handlers reach: its observer, for as long as the
// record lives (the handlers are disconnected before it goes).
struct TabViewTag {
  std::shared_ptr<host::TabObserver> observer;
  // Told again to the page at each load: a navigation may move the view to a
  // new web process, whose page starts out filtering.
  bool block_trackers = false;
};

class GtkPlatform final : public host::Platform {
 public:
  GtkPlatform(const ui_assets::AppContext& context, const std::string& profile_dir);
  ~GtkPlatform() override;

  // UiThread
  void post(std::function<void()> task) override;
  void run(std::function<void()> ready) override;
  void quit() override;

  // WindowHost
  base::Result<void> create_window(std::string_view label, const host::WindowOptions& options) override;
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
  base::Result<void> set_window_theme(std::string_view label, host::WindowTheme theme) override;
  base::Result<void> start_window_drag(std::string_view label) override;
  base::Result<void> set_hold_close(std::string_view label, bool hold) override;
  base::Result<host::PhysicalSize> inner_size(std::string_view label) const override;
  double scale_factor(std::string_view label) const override;
  base::Result<unsigned long> native_window_id(std::string_view label) const override;
  void set_window_event_handler(std::function<void(const host::WindowEvent&)> handler) override;

  // WebViewHost
  base::Result<void> create_webview(std::string_view window, std::string_view label,
                                    const host::WebViewOptions& options) override;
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
  base::Result<void> set_webview_bounds(std::string_view label, const host::Rect& rect) override;
  base::Result<void> reparent_webview(std::string_view label, std::string_view window) override;
  base::Result<void> close_webview(std::string_view label) override;
  base::Result<void> evaluate_script(std::string_view label, std::string_view script) override;
  base::Result<void> evaluate_script_with_result(std::string_view label, std::string_view script,
                                                 std::function<void(base::Result<std::string>)> done) override;
  base::Result<void> add_user_script(std::string_view label, std::string_view script) override;
  base::Result<void> set_user_script(std::string_view label, std::string_view script) override;
  base::Result<void> set_block_trackers(std::string_view label, bool block) override;
  bool is_tab_view(std::string_view label) const override;
  host::TabObserver* tab_observer(std::string_view label) const override;

  host::DesktopServices desktop() override { return desktop_.services(); }

  // Bridge and EventSink
  void set_invoke_handler(std::function<void(host::Invocation)> handler) override;
  base::Result<void> emit_to(std::string_view webview_label, std::string_view event,
                             std::string_view payload) override;

  // Called from GTK's signal handlers.
  void on_window_destroyed(GtkWidget* widget);
  void on_window_event(GtkWidget* widget, host::WindowEventKind kind, double width, double height);
  // True when the window's close is held (reported only).
  bool on_delete(GtkWidget* widget);
  // A button press on a chrome view: where a window drag starts from.
  void note_button_press(WebKitWebView* view, const GdkEventButton& event);
  void on_menu_action(GtkWidget* widget, std::string_view action);
  // Alt pressed and released with no key between shows or hides the menu bar.
  void note_key(GtkWidget* widget, const GdkEventKey& event, bool pressed);
  void deliver_invocation(host::Invocation invocation);
  bool is_chrome_view(WebKitWebView* view) const;
  // The observer of a tab view, or none (chrome views, views already forgotten).
  std::shared_ptr<host::TabObserver> observer_of(WebKitWebView* view) const;
  const ui_assets::AppContext& context() const { return context_; }
  // The widget of a web view, or nullptr (for measurements against bare GTK calls).
  GtkWidget* widget_of(std::string_view label) const;

 private:
  struct ButtonPress {
    guint button = 0;
    double x_root = 0;
    double y_root = 0;
    guint32 time = 0;
  };
  struct WindowRec {
    GtkWidget* window = nullptr;
    GtkWidget* box = nullptr;  // the menu bar, then the overlay
    GtkWidget* overlay = nullptr;
    GtkWidget* fixed = nullptr;
    bool hold_close = false;
    std::optional<ButtonPress> last_press;
  };
  struct ViewRec {
    std::string window;
    WebKitWebView* view = nullptr;
    WebKitUserContentManager* content = nullptr;
    bool chrome = false;
    bool tab = false;
    ChromeViewTag* tag = nullptr;
    TabViewTag* tab_tag = nullptr;
    WebKitWebContext* own_context = nullptr;  // an incognito tab's ephemeral context
  };

  base::Result<WindowRec*> find_window(std::string_view label);
  base::Result<ViewRec*> find_view(std::string_view label);
  const ViewRec* find_view_const(std::string_view label) const;
  std::string label_of_window(GtkWidget* widget) const;
  WebKitWebView* make_chrome_view(std::string_view label, const host::WebViewOptions& options, ViewRec& rec);
  WebKitWebView* make_tab_view(const host::WebViewOptions& options, ViewRec& rec);
  void forget_view(const std::string& label);

  const ui_assets::AppContext& context_;
  WebKitWebContext* web_context_ = nullptr;
  std::map<std::string, WindowRec, std::less<>> windows_;
  std::map<std::string, ViewRec, std::less<>> views_;
  std::vector<std::string> view_order_;
  std::function<void(const host::WindowEvent&)> window_handler_;
  std::function<void(host::Invocation)> invoke_handler_;
  bool running_ = false;
  host::AltTap alt_tap_;  // Alt pressed and released alone shows the menu bar
  GtkDesktop desktop_{[this](GtkWidget* w) { return label_of_window(w); }};
};

// Registers the chrome's scheme on a web context: served from the embedded
// assets to chrome views only, secure and CORS-enabled.
void register_chrome_scheme(WebKitWebContext* context, GtkPlatform* platform);

// Prepares a context for tab views: the request filter extension, the
// "ombrix-blocked" scheme that answers filtered requests with 204, downloads.
void prepare_tab_context(WebKitWebContext* context, GtkPlatform* platform);

// Connects a tab view's signals to its observer.
void connect_tab_signals(WebKitWebView* view, TabViewTag* tag);
void disconnect_tab_signals(WebKitWebView* view, TabViewTag* tag);

// Tells the view's web process whether to filter tracker requests.
void send_block_trackers(WebKitWebView* view, bool block);

// Gives a chrome view's content manager the "ombrix" message handler with replies.
void attach_script_bridge(WebKitUserContentManager* content, ChromeViewTag* tag);

}  // namespace gtkhost
