#include "gtk_platform_impl.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cmath>

#include "gtkhost/gtk_platform.h"
#include "host/menu_accelerators.h"

namespace gtkhost {

namespace {

gboolean run_posted_task(gpointer data) {
  auto* task = static_cast<std::function<void()>*>(data);
  (*task)();
  return G_SOURCE_REMOVE;
}

void free_posted_task(gpointer data) { delete static_cast<std::function<void()>*>(data); }

gboolean on_delete_event(GtkWidget* widget, GdkEvent*, gpointer self) {
  // A held close stays open; the application decides.
  return static_cast<GtkPlatform*>(self)->on_delete(widget) ? TRUE : FALSE;
}

void on_destroy(GtkWidget* widget, gpointer self) { static_cast<GtkPlatform*>(self)->on_window_destroyed(widget); }

gboolean on_configure_event(GtkWidget* widget, GdkEventConfigure* event, gpointer self) {
  // The event's size is in logical pixels; the application is told physical ones.
  const double scale = gtk_widget_get_scale_factor(widget);
  static_cast<GtkPlatform*>(self)->on_window_event(widget, host::WindowEventKind::Resized, event->width * scale,
                                                   event->height * scale);
  return FALSE;
}

// A key of the application menu pressed while a tab's web view (or nothing)
// has the focus becomes the window's menu action; a native view keeps its
// own keys, so this is how they reach the chrome. With the chrome's view
// focused the key goes on to the chrome, whose own handler acts on it.
gboolean on_key_release(GtkWidget* widget, GdkEventKey* event, gpointer self) {
  static_cast<GtkPlatform*>(self)->note_key(widget, *event, false);
  return FALSE;
}

gboolean on_key_press(GtkWidget* widget, GdkEventKey* event, gpointer self) {
  const auto mods = event->state & gtk_accelerator_get_default_mod_mask();
  auto* platform = static_cast<GtkPlatform*>(self);
  platform->note_key(widget, *event, true);
  guint keyval = gdk_keyval_to_lower(event->keyval);
  if (keyval == GDK_KEY_ISO_Left_Tab) keyval = GDK_KEY_Tab;
  if (keyval == GDK_KEY_KP_Left) keyval = GDK_KEY_Left;
  if (keyval == GDK_KEY_KP_Right) keyval = GDK_KEY_Right;
  const char* name = gdk_keyval_name(keyval);
  if (!name) return FALSE;
  // Alt with an arrow steps through the active tab's history from anywhere in the window.
  if (mods == GDK_MOD1_MASK) {
    const std::string_view action = host::alt_action_for(name);
    if (action.empty()) return FALSE;
    platform->on_menu_action(widget, action);
    return TRUE;
  }
  if ((mods & GDK_CONTROL_MASK) == 0 || (mods & (GDK_MOD1_MASK | GDK_SUPER_MASK | GDK_META_MASK)) != 0) return FALSE;
  const std::string_view action = host::menu_action_for(name, (mods & GDK_SHIFT_MASK) != 0);
  if (action.empty()) return FALSE;
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(widget));
  const bool chrome_focused = focus && WEBKIT_IS_WEB_VIEW(focus) && platform->is_chrome_view(WEBKIT_WEB_VIEW(focus));
  if (chrome_focused && !host::menu_action_is_the_shells(action)) return FALSE;
  platform->on_menu_action(widget, action);
  return TRUE;
}

int logical_pixels(double v) { return static_cast<int>(std::lround(v)); }

}  // namespace

base::Result<std::unique_ptr<host::Platform>> make_platform(const ui_assets::AppContext& context,
                                                            const std::string& profile_dir) {
  if (!gtk_init_check(nullptr, nullptr)) return base::fail("cannot open the display");
  return std::unique_ptr<host::Platform>(new GtkPlatform(context, profile_dir));
}

GtkPlatform::GtkPlatform(const ui_assets::AppContext& context, const std::string& profile_dir) : context_(context) {
  if (profile_dir.empty()) {
    web_context_ = webkit_web_context_new();
  } else {
    // Local storage, cookies and caches of the chrome and the tabs live in the profile.
    const std::string cache_dir = profile_dir + "/cache";
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
        "base-data-directory", profile_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr);
    web_context_ = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);
  }
  register_chrome_scheme(web_context_, this);
  prepare_tab_context(web_context_, this);
}

GtkPlatform::~GtkPlatform() {
  while (!views_.empty()) forget_view(std::string(views_.begin()->first));
  g_clear_object(&web_context_);
}

void GtkPlatform::post(std::function<void()> task) {
  g_idle_add_full(G_PRIORITY_DEFAULT, run_posted_task, new std::function<void()>(std::move(task)), free_posted_task);
}

void GtkPlatform::run(std::function<void()> ready) {
  running_ = true;
  post(std::move(ready));
  gtk_main();
  running_ = false;
}

void GtkPlatform::quit() {
  if (running_) gtk_main_quit();
}

base::Result<GtkPlatform::WindowRec*> GtkPlatform::find_window(std::string_view label) {
  auto it = windows_.find(label);
  if (it == windows_.end()) return base::fail("no window " + std::string(label));
  return &it->second;
}

std::string GtkPlatform::label_of_window(GtkWidget* widget) const {
  for (const auto& [label, rec] : windows_)
    if (rec.window == widget) return label;
  return {};
}

base::Result<void> GtkPlatform::create_window(std::string_view label, const host::WindowOptions& options) {
  if (windows_.contains(label)) return base::fail("a window labelled " + std::string(label) + " already exists");
  WindowRec rec;
  rec.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  // The chrome draws the window's controls and drag areas.
  gtk_window_set_decorated(GTK_WINDOW(rec.window), FALSE);
  gtk_window_set_title(GTK_WINDOW(rec.window), options.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(rec.window), logical_pixels(options.width), logical_pixels(options.height));
  GdkGeometry hints{};
  hints.min_width = logical_pixels(options.min_width);
  hints.min_height = logical_pixels(options.min_height);
  gtk_window_set_geometry_hints(GTK_WINDOW(rec.window), nullptr, &hints, GDK_HINT_MIN_SIZE);
  rec.box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  rec.overlay = gtk_overlay_new();
  rec.fixed = gtk_fixed_new();
  gtk_container_add(GTK_CONTAINER(rec.window), rec.box);
  gtk_box_pack_end(GTK_BOX(rec.box), rec.overlay, TRUE, TRUE, 0);
  gtk_overlay_add_overlay(GTK_OVERLAY(rec.overlay), rec.fixed);
  // Input outside the tab views falls through to the chrome underneath.
  gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(rec.overlay), rec.fixed, TRUE);
  g_signal_connect(rec.window, "delete-event", G_CALLBACK(on_delete_event), this);
  g_signal_connect(rec.window, "destroy", G_CALLBACK(on_destroy), this);
  g_signal_connect(rec.window, "configure-event", G_CALLBACK(on_configure_event), this);
  g_signal_connect(rec.window, "key-press-event", G_CALLBACK(on_key_press), this);
  g_signal_connect(rec.window, "key-release-event", G_CALLBACK(on_key_release), this);
  windows_.emplace(std::string(label), rec);
  desktop_.attach_window(rec.window, rec.box);
  gtk_widget_show_all(rec.window);
  return {};
}

bool GtkPlatform::has_window(std::string_view label) const { return windows_.contains(label); }

std::vector<std::string> GtkPlatform::window_labels() const {
  std::vector<std::string> out;
  for (const auto& [label, rec] : windows_) out.push_back(label);
  return out;
}

base::Result<void> GtkPlatform::set_window_size(std::string_view label, double width, double height) {
  auto w = find_window(label);
  if (!w) return std::unexpected(w.error());
  gtk_window_resize(GTK_WINDOW((*w)->window), logical_pixels(width), logical_pixels(height));
  return {};
}

base::Result<void> GtkPlatform::set_window_min_size(std::string_view label, double width, double height) {
  auto w = find_window(label);
  if (!w) return std::unexpected(w.error());
  GdkGeometry hints{};
  hints.min_width = logical_pixels(width);
  hints.min_height = logical_pixels(height);
  gtk_window_set_geometry_hints(GTK_WINDOW((*w)->window), nullptr, &hints, GDK_HINT_MIN_SIZE);
  return {};
}

base::Result<void> GtkPlatform::set_window_title(std::string_view label, std::string_view title) {
  auto w = find_window(label);
  if (!w) return std::unexpected(w.error());
  gtk_window_set_title(GTK_WINDOW((*w)->window), std::string(title).c_str());
  return {};
}

base::Result<void> GtkPlatform::show_window(std::string_view label) {
  auto w = find_window(label);
  if (!w) return std::unexpected(w.error());
  gtk_widget_show((*w)->window);
  return {};
}

base::Result<void> GtkPlatform::hide_window(std::string_view label) {
  auto w = find_window(label);
  if (!w) return std::unexpected(w.error());
  gtk_widget_hide((*w)->window);
  return {};
}

base::Result<void> GtkPlatform::present_window(std::string_view label) {
  auto w = find_window(label);
  if (!w) return std::unexpected(w.error());
  gtk_window_present(GTK_WINDOW((*w)->window));
  return {};
}

base::Result<void> GtkPlatform::destroy_window(std::string_view label) {
  auto w = find_window(label);
  if (!w) return std::unexpected(w.error());
  gtk_widget_destroy((*w)->window);  // the "destroy" handler forgets it
  return {};
}

base::Result<void> GtkPlatform::set_window_icon(std::string_view label, std::span<const uint8_t> rgba, uint32_t width,
                                                uint32_t height) {
  auto w = find_window(label);
  if (!w) return std::unexpected(w.error());
  if (rgba.size() != size_t{width} * height * 4 || width == 0) return base::fail("icon pixels do not match its size");
  GBytes* bytes = g_bytes_new(rgba.data(), rgba.size());
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(width),
                                                static_cast<int>(height), static_cast<int>(width * 4));
  g_bytes_unref(bytes);
  gtk_window_set_icon(GTK_WINDOW((*w)->window), pixbuf);
  g_object_unref(pixbuf);
  return {};
}

base::Result<void> GtkPlatform::minimize_window(std::string_view label) {
  auto w = find_window(label);
  if (!w) return std::unexpected(w.error());
  gtk_window_iconify(GTK_WINDOW((*w)->window));
  return {};
}

base::Result<void> GtkPlatform::unminimize_window(std::string_view label) {
  auto w = find_window(label);
  if (!w) return std::unexpected(w.error());
  gtk_window_deiconify(GTK_WINDOW((*w)->window));
  return {};
}

base::Result<void> GtkPlatform::toggle_maximize_window(std::string_view label) {
  auto w = find_window(label);
  if (!w) return std::unexpected(w.error());
  GtkWindow* window = GTK_WINDOW((*w)->window);
  if (gtk_window_is_maximized(window)) {
    gtk_window_unmaximize(window);
  } else {
    gtk_window_maximize(window);
  }
  return {};
}

base::Result<bool> GtkPlatform::is_window_maximized(std::string_view label) const {
  auto it = windows_.find(label);
  if (it == windows_.end()) return base::fail("no window " + std::string(label));
  return gtk_window_is_maximized(GTK_WINDOW(it->second.window)) != FALSE;
}

base::Result<void> GtkPlatform::set_window_theme(std::string_view label, host::WindowTheme theme) {
  auto w = find_window(label);
  if (!w) return std::unexpected(w.error());
  // GTK 3 keeps one dark preference for the whole application.
  GtkSettings* settings = gtk_widget_get_settings((*w)->window);
  if (theme == host::WindowTheme::System) {
    gtk_settings_reset_property(settings, "gtk-application-prefer-dark-theme");
  } else {
    g_object_set(settings, "gtk-application-prefer-dark-theme", theme == host::WindowTheme::Dark, nullptr);
  }
  return {};
}

base::Result<void> GtkPlatform::start_window_drag(std::string_view label) {
  auto w = find_window(label);
  if (!w) return std::unexpected(w.error());
  if (!(*w)->last_press) return base::fail("no button press to drag from");
  const ButtonPress& p = *(*w)->last_press;
  gtk_window_begin_move_drag(GTK_WINDOW((*w)->window), static_cast<gint>(p.button), static_cast<gint>(p.x_root),
                             static_cast<gint>(p.y_root), p.time);
  return {};
}

base::Result<void> GtkPlatform::set_hold_close(std::string_view label, bool hold) {
  auto w = find_window(label);
  if (!w) return std::unexpected(w.error());
  (*w)->hold_close = hold;
  return {};
}

base::Result<host::PhysicalSize> GtkPlatform::inner_size(std::string_view label) const {
  auto it = windows_.find(label);
  if (it == windows_.end()) return base::fail("no window " + std::string(label));
  int width = 0, height = 0;
  gtk_window_get_size(GTK_WINDOW(it->second.window), &width, &height);
  const double scale = gtk_widget_get_scale_factor(it->second.window);
  return host::PhysicalSize{width * scale, height * scale};
}

bool GtkPlatform::on_delete(GtkWidget* widget) {
  std::string label = label_of_window(widget);
  if (label.empty()) return false;
  const bool held = windows_.at(label).hold_close;
  auto size = inner_size(label);
  if (window_handler_)
    window_handler_(host::WindowEvent{label, host::WindowEventKind::CloseRequested, size ? size->width : 0,
                                      size ? size->height : 0, {}});
  return held;
}

void GtkPlatform::note_button_press(WebKitWebView* view, const GdkEventButton& event) {
  for (const auto& [label, rec] : views_) {
    if (rec.view != view) continue;
    auto w = windows_.find(rec.window);
    if (w != windows_.end()) w->second.last_press = ButtonPress{event.button, event.x_root, event.y_root, event.time};
    return;
  }
}

double GtkPlatform::scale_factor(std::string_view label) const {
  auto it = windows_.find(label);
  if (it == windows_.end()) return 1;
  return gtk_widget_get_scale_factor(it->second.window);
}

void GtkPlatform::set_window_event_handler(std::function<void(const host::WindowEvent&)> handler) {
  window_handler_ = std::move(handler);
}

void GtkPlatform::on_window_event(GtkWidget* widget, host::WindowEventKind kind, double width, double height) {
  std::string label = label_of_window(widget);
  if (label.empty() || !window_handler_) return;
  window_handler_(host::WindowEvent{label, kind, width, height, {}});
}

void GtkPlatform::note_key(GtkWidget* widget, const GdkEventKey& event, bool pressed) {
  const bool alt = event.keyval == GDK_KEY_Alt_L || event.keyval == GDK_KEY_Alt_R;
  const bool other_modifiers = (event.state & gtk_accelerator_get_default_mod_mask()) != 0;
  if (alt_tap_.on_key(alt, pressed, other_modifiers, event.time)) desktop_.toggle_menu_bar(widget);
}

void GtkPlatform::on_menu_action(GtkWidget* widget, std::string_view action) {
  std::string label = label_of_window(widget);
  if (label.empty() || !window_handler_) return;
  window_handler_(host::WindowEvent{label, host::WindowEventKind::MenuAction, 0, 0, std::string(action)});
}

void GtkPlatform::on_window_destroyed(GtkWidget* widget) {
  std::string label = label_of_window(widget);
  if (label.empty()) return;
  std::vector<std::string> gone;
  for (const auto& [view_label, rec] : views_)
    if (rec.window == label) gone.push_back(view_label);
  for (const std::string& v : gone) forget_view(v);
  desktop_.detach_window(widget);
  windows_.erase(label);
  if (window_handler_) window_handler_(host::WindowEvent{label, host::WindowEventKind::Destroyed, 0, 0, {}});
}

void GtkPlatform::set_invoke_handler(std::function<void(host::Invocation)> handler) {
  invoke_handler_ = std::move(handler);
}

void GtkPlatform::deliver_invocation(host::Invocation invocation) {
  auto view = views_.find(invocation.webview_label);
  if (view == views_.end()) {
    invocation.reply.error("no webview " + invocation.webview_label);
    return;
  }
  invocation.window_label = view->second.window;
  if (!invoke_handler_) {
    invocation.reply.error("no command handler");
    return;
  }
  invoke_handler_(std::move(invocation));
}

}  // namespace gtkhost
