/*
 * Builds the chrome and tab webviews, keeps one record for each label in views_, and carries out
 * the operations addressed to them by label. create_webview fills a record through
 * make_chrome_view or make_tab_view, puts the widget in its window, registers it and only then
 * starts the load. Later calls look the record up first and return an error for an unknown label.
 * A record holds raw tags that signal handlers also point to, so teardown goes through
 * forget_view, which disconnects those handlers before it frees the tags. view_order_ must change
 * together with views_, since it supplies the creation order.
 */
#include <algorithm>
#include <cmath>

#include "base/json.h"
#include "gtk_platform_impl.h"
#include "ui_assets/chrome_framework_script.h"

namespace gtkhost {

namespace {

int view_pixels(double v) { return static_cast<int>(std::lround(v)); }

// Carries the callback across the asynchronous evaluation. evaluate_script_with_result allocates
// it and on_script_finished frees it.
struct ScriptResultCall {
  std::function<void(base::Result<std::string>)> done;
};

void on_script_finished(GObject* source, GAsyncResult* result, gpointer data) {
  // Taking ownership first frees the call on both the failure and the success path.
  std::unique_ptr<ScriptResultCall> call(static_cast<ScriptResultCall*>(data));
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (!value) {
    std::string text = error ? error->message : "script failed";
    g_clear_error(&error);
    call->done(base::fail(text));
    return;
  }
  char* json = jsc_value_to_json(value, 0);
  // A result with no JSON form, such as undefined, is reported as the text "null" and not as a
  // failure.
  call->done(std::string(json ? json : "null"));
  g_free(json);
  g_object_unref(value);
}

// Records the press and returns FALSE, so the event still reaches the webview's own handling and
// the page sees the click.
gboolean on_chrome_button_press(GtkWidget* widget, GdkEventButton* event, gpointer self) {
  static_cast<GtkPlatform*>(self)->note_button_press(WEBKIT_WEB_VIEW(widget), *event);
  return FALSE;
}

}  // namespace

// Scans the records because they are keyed by label, not by view. A view without a record counts
// as not chrome.
bool GtkPlatform::is_chrome_view(WebKitWebView* view) const {
  for (const auto& [label, rec] : views_)
    if (rec.view == view) return rec.chrome;
  return false;
}

// The pointer leads into views_ and is valid only until that record is erased, so don't use it
// after forget_view for the same label.
base::Result<GtkPlatform::ViewRec*> GtkPlatform::find_view(std::string_view label) {
  auto it = views_.find(label);
  if (it == views_.end()) return base::fail("no webview " + std::string(label));
  return &it->second;
}

const GtkPlatform::ViewRec* GtkPlatform::find_view_const(std::string_view label) const {
  auto it = views_.find(label);
  return it == views_.end() ? nullptr : &it->second;
}

// Needs rec.window set beforehand, because the metadata script embeds it. Fills rec.content and
// rec.tag, which forget_view later releases, and returns a view that no container holds yet.
WebKitWebView* GtkPlatform::make_chrome_view(std::string_view label, const host::WebViewOptions& options,
                                             ViewRec& rec) {
  rec.content = webkit_user_content_manager_new();
  rec.tag = new ChromeViewTag{this, std::string(label)};
  attach_script_bridge(rec.content, rec.tag);
  // The chrome reads which window it lives in before any of its scripts run.
  std::string metadata = "window.__ombrixMetadata = Object.freeze({windowLabel: ";
  // Both labels are written as JSON strings, so quotes in them can't break the script. Window
  // "main" and label "ui" give {windowLabel: "main", webviewLabel: "ui"}.
  base::append_json_string(metadata, rec.window);
  metadata += ", webviewLabel: ";
  base::append_json_string(metadata, label);
  metadata += "});";
  // Joined to the metadata in one script, so the caller's code runs after the metadata is set and
  // before the framework script, which is added second.
  if (!options.user_script.empty()) metadata += options.user_script;
  WebKitUserScript* script = webkit_user_script_new(metadata.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(rec.content, script);
  // The content manager holds its own reference to the script, so the local one is dropped here.
  webkit_user_script_unref(script);
  WebKitUserScript* framework =
      webkit_user_script_new(std::string(ui_assets::chrome_framework_script()).c_str(),
                             WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                             nullptr, nullptr);
  webkit_user_content_manager_add_script(rec.content, framework);
  webkit_user_script_unref(framework);
  auto* view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_, "user-content-manager", rec.content, nullptr));
  // The last press on the chrome is where a window drag starts from.
  g_signal_connect(view, "button-press-event", G_CALLBACK(on_chrome_button_press), this);
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  return view;
}

// Hands out shared ownership, so a download can go on reporting after its tab's record is gone.
// Chrome views, tabs without an observer and unknown views give null.
std::shared_ptr<host::TabObserver> GtkPlatform::observer_of(WebKitWebView* view) const {
  for (const auto& [label, rec] : views_)
    if (rec.view == view) return rec.tab_tag ? rec.tab_tag->observer : nullptr;
  return nullptr;
}

WebKitWebView* GtkPlatform::make_tab_view(const host::WebViewOptions& options, ViewRec& rec) {
  // Tabs get a content manager of their own, without the command channel.
  rec.content = webkit_user_content_manager_new();
  WebKitWebContext* context = web_context_;
  if (options.incognito) {
    // Kept in memory only, and gone with the view.
    rec.own_context = webkit_web_context_new_ephemeral();
    // A fresh context has no extension folder, blocked-request scheme or download handler. They
    // are set up before the view is built, so that its first load already has them.
    prepare_tab_context(rec.own_context, this);
    context = rec.own_context;
  }
  if (!options.user_script.empty()) {
    WebKitUserScript* script =
        webkit_user_script_new(options.user_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(rec.content, script);
    webkit_user_script_unref(script);
  }
  auto* view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", rec.content, nullptr));
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  // An empty user agent leaves WebKit's default in place.
  if (!options.user_agent.empty()) webkit_settings_set_user_agent(settings, options.user_agent.c_str());
  webkit_settings_set_enable_developer_extras(settings, TRUE);
  webkit_settings_set_enable_media_stream(settings, TRUE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
  // Without an observer there is no tag and no signal is connected, so on_load_changed never
  // repeats the tracker setting for such a view.
  if (options.observer) {
    rec.tab_tag = new TabViewTag{options.observer, options.block_trackers};
    connect_tab_signals(view, rec.tab_tag);
  }
  return view;
}

// Checks the window and the label before it builds anything, so a refused call leaves no widget or
// tag behind.
base::Result<void> GtkPlatform::create_webview(std::string_view window, std::string_view label,
                                               const host::WebViewOptions& options) {
  auto w = find_window(window);
  if (!w) return std::unexpected(w.error());
  if (views_.contains(label)) return base::fail("a webview labelled " + std::string(label) + " already exists");
  ViewRec rec;
  rec.window = std::string(window);
  rec.chrome = options.chrome;
  // Chrome wins when both options are set, so a record is never chrome and tab at once.
  rec.tab = options.tab && !options.chrome;
  WebKitWebView* view = options.chrome ? make_chrome_view(label, options, rec) : make_tab_view(options, rec);
  rec.view = view;
  GtkWidget* widget = GTK_WIDGET(view);
  // The chrome view goes into the window's overlay without a position or size of its own; the rest
  // sit at explicit coordinates in the fixed container.
  if (options.chrome) {
    gtk_container_add(GTK_CONTAINER((*w)->overlay), widget);
  } else {
    gtk_fixed_put(GTK_FIXED((*w)->fixed), widget, view_pixels(options.rect.x), view_pixels(options.rect.y));
    gtk_widget_set_size_request(widget, view_pixels(options.rect.width), view_pixels(options.rect.height));
  }
  gtk_widget_show(widget);
  // The copy in the map takes over the raw pointers from the local record, and forget_view frees
  // them from there. Registering before the load lets callbacks that search by view find the
  // record.
  views_.emplace(std::string(label), rec);
  view_order_.emplace_back(label);
  webkit_web_view_load_uri(view, options.url.c_str());
  // After the load, so the page exists in its web process to receive it.
  if (!options.chrome) send_block_trackers(view, options.block_trackers);
  return {};
}

// Walks view_order_ so that labels come out in creation order. Moving a view to another window
// doesn't change its place in that order.
std::vector<std::string> GtkPlatform::webview_labels(std::string_view window) const {
  std::vector<std::string> out;
  for (const std::string& label : view_order_)
    if (const ViewRec* v = find_view_const(label); v && v->window == window) out.push_back(label);
  return out;
}

std::optional<std::string> GtkPlatform::webview_window(std::string_view label) const {
  const ViewRec* v = find_view_const(label);
  if (!v) return std::nullopt;
  return v->window;
}

// Drops the record and what it owns but leaves the widget alone. The view must still be alive,
// because the tab signals are disconnected from it. The label is read again after the erase, so it
// must not refer to the map's own key or to an element of view_order_.
void GtkPlatform::forget_view(const std::string& label) {
  auto it = views_.find(label);
  if (it == views_.end()) return;
  // The content manager may outlive this record inside its view: it must not reach the tag any more.
  if (it->second.tag && it->second.content) g_signal_handlers_disconnect_by_data(it->second.content, it->second.tag);
  delete it->second.tag;
  if (it->second.tab_tag) {
    disconnect_tab_signals(it->second.view, it->second.tab_tag);
    delete it->second.tab_tag;
  }
  g_clear_object(&it->second.content);
  g_clear_object(&it->second.own_context);  // the view keeps its own reference while it lives
  views_.erase(it);
  std::erase(view_order_, label);
}

// Success means that the request was passed to WebKit, not that the page loaded. The same holds
// for reload, go_back, go_forward and stop_loading.
base::Result<void> GtkPlatform::load_uri(std::string_view label, std::string_view uri) {
  auto v = find_view(label);
  if (!v) return std::unexpected(v.error());
  webkit_web_view_load_uri((*v)->view, std::string(uri).c_str());
  return {};
}

base::Result<void> GtkPlatform::reload(std::string_view label) {
  auto v = find_view(label);
  if (!v) return std::unexpected(v.error());
  webkit_web_view_reload((*v)->view);
  return {};
}

base::Result<void> GtkPlatform::go_back(std::string_view label) {
  auto v = find_view(label);
  if (!v) return std::unexpected(v.error());
  webkit_web_view_go_back((*v)->view);
  return {};
}

base::Result<void> GtkPlatform::go_forward(std::string_view label) {
  auto v = find_view(label);
  if (!v) return std::unexpected(v.error());
  webkit_web_view_go_forward((*v)->view);
  return {};
}

base::Result<void> GtkPlatform::stop_loading(std::string_view label) {
  auto v = find_view(label);
  if (!v) return std::unexpected(v.error());
  webkit_web_view_stop_loading((*v)->view);
  return {};
}

base::Result<std::string> GtkPlatform::current_uri(std::string_view label) const {
  const ViewRec* v = find_view_const(label);
  if (!v) return base::fail("no webview " + std::string(label));
  const char* uri = webkit_web_view_get_uri(v->view);
  // A view that has no address yet gives an empty string, while an unknown label gives an error.
  return std::string(uri ? uri : "");
}

base::Result<void> GtkPlatform::set_zoom(std::string_view label, double factor) {
  auto v = find_view(label);
  if (!v) return std::unexpected(v.error());
  // The negated comparison also catches NaN, which fails every comparison; isfinite then catches
  // infinity. Thus 0, -1, NaN and infinity are all refused.
  if (!(factor > 0) || !std::isfinite(factor)) return base::fail("invalid zoom factor");
  webkit_web_view_set_zoom_level((*v)->view, factor);
  return {};
}

base::Result<void> GtkPlatform::focus_webview(std::string_view label) {
  auto v = find_view(label);
  if (!v) return std::unexpected(v.error());
  gtk_widget_grab_focus(GTK_WIDGET((*v)->view));
  return {};
}

base::Result<void> GtkPlatform::show_webview(std::string_view label) {
  auto v = find_view(label);
  if (!v) return std::unexpected(v.error());
  gtk_widget_show(GTK_WIDGET((*v)->view));
  return {};
}

base::Result<void> GtkPlatform::hide_webview(std::string_view label) {
  auto v = find_view(label);
  if (!v) return std::unexpected(v.error());
  gtk_widget_hide(GTK_WIDGET((*v)->view));
  return {};
}

// Coordinates are relative to the fixed container of the window the view is in now, which after a
// reparent is the new one.
base::Result<void> GtkPlatform::set_webview_bounds(std::string_view label, const host::Rect& rect) {
  auto v = find_view(label);
  if (!v) return std::unexpected(v.error());
  if ((*v)->chrome) return base::fail("the chrome view fills its window");
  auto w = find_window((*v)->window);
  if (!w) return std::unexpected(w.error());
  GtkWidget* widget = GTK_WIDGET((*v)->view);
  gtk_fixed_move(GTK_FIXED((*w)->fixed), widget, view_pixels(rect.x), view_pixels(rect.y));
  gtk_widget_set_size_request(widget, view_pixels(rect.width), view_pixels(rect.height));
  return {};
}

// Resolves both windows before touching the widget, so an error leaves the view where it was. The
// view arrives at 0,0 with its old size request, and a caller that wants another place must set
// the bounds afterwards.
base::Result<void> GtkPlatform::reparent_webview(std::string_view label, std::string_view window) {
  auto v = find_view(label);
  if (!v) return std::unexpected(v.error());
  if ((*v)->chrome) return base::fail("a chrome view stays in its window");
  auto from = find_window((*v)->window);
  auto to = find_window(window);
  if (!from) return std::unexpected(from.error());
  if (!to) return std::unexpected(to.error());
  GtkWidget* widget = GTK_WIDGET((*v)->view);
  // Removing the widget drops the container's reference, which could be the last one and would
  // destroy the view before it is put into the new window.
  g_object_ref(widget);
  gtk_container_remove(GTK_CONTAINER((*from)->fixed), widget);
  gtk_fixed_put(GTK_FIXED((*to)->fixed), widget, 0, 0);
  g_object_unref(widget);
  (*v)->window = std::string(window);
  return {};
}

base::Result<void> GtkPlatform::close_webview(std::string_view label) {
  auto v = find_view(label);
  if (!v) return std::unexpected(v.error());
  // Its handlers go before the view may be finalised by the destroy.
  GtkWidget* widget = GTK_WIDGET(g_object_ref((*v)->view));
  // This erases the record v points to, so from here on only the widget pointer taken above may be
  // used.
  forget_view(std::string(label));
  gtk_widget_destroy(widget);
  g_object_unref(widget);
  return {};
}

// Passes the length explicitly, so the script needs no terminating null. No callback is given, so
// an exception thrown by the script is not reported to the caller.
base::Result<void> GtkPlatform::evaluate_script(std::string_view label, std::string_view script) {
  auto v = find_view(label);
  if (!v) return std::unexpected(v.error());
  webkit_web_view_evaluate_javascript((*v)->view, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
  return {};
}

// When the label is unknown, the error is returned and done is never called. Otherwise done gets
// the outcome later, through on_script_finished, as JSON text or as an error.
base::Result<void> GtkPlatform::evaluate_script_with_result(std::string_view label, std::string_view script,
                                                            std::function<void(base::Result<std::string>)> done) {
  auto v = find_view(label);
  if (!v) return std::unexpected(v.error());
  webkit_web_view_evaluate_javascript((*v)->view, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, on_script_finished, new ScriptResultCall{std::move(done)});
  return {};
}

// Takes effect from the next document the view loads, after the scripts already added; the current
// page is not touched.
base::Result<void> GtkPlatform::add_user_script(std::string_view label, std::string_view script) {
  auto v = find_view(label);
  if (!v) return std::unexpected(v.error());
  WebKitUserScript* s = webkit_user_script_new(std::string(script).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script((*v)->content, s);
  webkit_user_script_unref(s);
  return {};
}

base::Result<void> GtkPlatform::set_user_script(std::string_view label, std::string_view script) {
  auto v = find_view(label);
  if (!v) return std::unexpected(v.error());
  // The manager keeps scripts cumulatively, so without this a tab would run its earlier script as
  // well as the new one.
  webkit_user_content_manager_remove_all_scripts((*v)->content);
  return add_user_script(label, script);
}

base::Result<void> GtkPlatform::set_block_trackers(std::string_view label, bool block) {
  auto v = find_view(label);
  if (!v) return std::unexpected(v.error());
  if ((*v)->chrome) return base::fail("the chrome view has no tracker filter");
  // on_load_changed sends the tag's value again on each load, so a message alone would be undone
  // by the next navigation. The message below covers the page that is already open.
  if ((*v)->tab_tag) (*v)->tab_tag->block_trackers = block;
  send_block_trackers((*v)->view, block);
  return {};
}

GtkWidget* GtkPlatform::widget_of(std::string_view label) const {
  const ViewRec* v = find_view_const(label);
  return v ? GTK_WIDGET(v->view) : nullptr;
}

bool GtkPlatform::is_tab_view(std::string_view label) const {
  const ViewRec* v = find_view_const(label);
  return v && v->tab;
}

// The pointer is borrowed from the tag and may dangle once the view is forgotten; observer_of
// gives shared ownership instead.
host::TabObserver* GtkPlatform::tab_observer(std::string_view label) const {
  const ViewRec* v = find_view_const(label);
  return v && v->tab_tag ? v->tab_tag->observer.get() : nullptr;
}

base::Result<void> GtkPlatform::emit_to(std::string_view webview_label, std::string_view event,
                                        std::string_view payload) {
  auto v = find_view(webview_label);
  if (!v) return std::unexpected(v.error());
  // The payload is pasted into the script as it stands, so it must be a JSON value, or it could
  // break the call or run as code.
  if (!base::parse_json(payload)) return base::fail("event payload is not JSON");
  // The guard makes the call do nothing on a page without the bridge, and the caller still gets
  // success. Event "moved" with payload {"x":3} ends in dispatch("moved", {"x":3});
  std::string script = "window.__ombrixBridge && window.__ombrixBridge.dispatch(";
  base::append_json_string(script, event);
  script += ", ";
  script += payload;
  script += ");";
  return evaluate_script(webview_label, script);
}

}  // namespace gtkhost
