#include "gtk_desktop.h"

#include <gdk/gdk.h>
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif
#include <keybinder.h>
#include <libayatana-appindicator/app-indicator.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "shell/app_id.h"
#include "shell/log.h"
#include "ui_assets/config.h"

namespace gtkhost {

namespace {

constexpr std::string_view kDesktopLogTarget = "browser_lib";

struct ItemTag {
  GtkDesktop* desktop;
  std::string id;
  GtkWidget* window;  // the menu bar's window; nullptr in the tray
};

void on_menu_item(GtkMenuItem* item, gpointer) {
  auto* tag = static_cast<ItemTag*>(g_object_get_data(G_OBJECT(item), "ombrix-item"));
  if (tag) tag->desktop->menu_item_chosen(GTK_WIDGET(item));
}

void on_tray_item(GtkMenuItem* item, gpointer) {
  auto* tag = static_cast<ItemTag*>(g_object_get_data(G_OBJECT(item), "ombrix-item"));
  if (tag) tag->desktop->tray_item_chosen(GTK_WIDGET(item));
}

void on_keybinder_key(const char* keystring, void* data) {
  static_cast<GtkDesktop*>(data)->shortcut_pressed(keystring ? keystring : "");
}

void attach_tag(GtkWidget* item, GtkDesktop* desktop, std::string id, GtkWidget* window) {
  g_object_set_data_full(G_OBJECT(item), "ombrix-item", new ItemTag{desktop, std::move(id), window},
                         [](gpointer p) { delete static_cast<ItemTag*>(p); });
}

// Writes `rgba` as a PNG file.
base::Result<void> write_png(const std::string& path, std::span<const uint8_t> rgba, uint32_t width,
                             uint32_t height) {
  if (width == 0 || rgba.size() != size_t{width} * height * 4) return base::fail("icon pixels do not match its size");
  GBytes* bytes = g_bytes_new(rgba.data(), rgba.size());
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(width),
                                                static_cast<int>(height), static_cast<int>(width * 4));
  g_bytes_unref(bytes);
  GError* error = nullptr;
  const gboolean saved = gdk_pixbuf_save(pixbuf, path.c_str(), "png", &error, nullptr);
  g_object_unref(pixbuf);
  if (!saved) {
    std::string text = error ? error->message : "cannot write " + path;
    g_clear_error(&error);
    return base::fail(text);
  }
  return {};
}

WebKitWebView* focused_web_view(GtkWidget* window) {
  GtkWidget* focus = window ? gtk_window_get_focus(GTK_WINDOW(window)) : nullptr;
  return focus && WEBKIT_IS_WEB_VIEW(focus) ? WEBKIT_WEB_VIEW(focus) : nullptr;
}

const char* editing_command(host::PredefinedItem item) {
  switch (item) {
    case host::PredefinedItem::Undo: return WEBKIT_EDITING_COMMAND_UNDO;
    case host::PredefinedItem::Redo: return WEBKIT_EDITING_COMMAND_REDO;
    case host::PredefinedItem::Cut: return WEBKIT_EDITING_COMMAND_CUT;
    case host::PredefinedItem::Copy: return WEBKIT_EDITING_COMMAND_COPY;
    case host::PredefinedItem::Paste: return WEBKIT_EDITING_COMMAND_PASTE;
    case host::PredefinedItem::SelectAll: return WEBKIT_EDITING_COMMAND_SELECT_ALL;
    default: return nullptr;
  }
}

const char* default_label(host::PredefinedItem item) {
  switch (item) {
    case host::PredefinedItem::About: return "_About";
    case host::PredefinedItem::Quit: return "_Quit";
    case host::PredefinedItem::CloseWindow: return "_Close Window";
    case host::PredefinedItem::Undo: return "_Undo";
    case host::PredefinedItem::Redo: return "_Redo";
    case host::PredefinedItem::Cut: return "Cu_t";
    case host::PredefinedItem::Copy: return "_Copy";
    case host::PredefinedItem::Paste: return "_Paste";
    case host::PredefinedItem::SelectAll: return "Select _All";
    case host::PredefinedItem::Minimize: return "_Minimize";
    case host::PredefinedItem::Maximize: return "Ma_ximize";
  }
  return "";
}

// The keys GTK gives these items itself; the edit keys stay with the focused
// view, which has them natively, so they are shown but not bound.
const char* default_accelerator(host::PredefinedItem item) {
  switch (item) {
    case host::PredefinedItem::Quit: return "<Primary>q";
    case host::PredefinedItem::Minimize: return "<Primary>m";
    case host::PredefinedItem::Undo: return "<Primary>z";
    case host::PredefinedItem::Redo: return "<Primary><Shift>z";
    case host::PredefinedItem::Cut: return "<Primary>x";
    case host::PredefinedItem::Copy: return "<Primary>c";
    case host::PredefinedItem::Paste: return "<Primary>v";
    case host::PredefinedItem::SelectAll: return "<Primary>a";
    default: return nullptr;
  }
}

bool bound_by_the_menu(host::PredefinedItem item) {
  return item == host::PredefinedItem::Quit || item == host::PredefinedItem::Minimize;
}

void show_accelerator(GtkWidget* item, const std::string& accelerator) {
  guint key = 0;
  GdkModifierType mods{};
  gtk_accelerator_parse(accelerator.c_str(), &key, &mods);
  GtkWidget* label = gtk_bin_get_child(GTK_BIN(item));
  if (key != 0 && GTK_IS_ACCEL_LABEL(label)) gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), key, mods);
}

bool on_wayland() {
#ifdef GDK_WINDOWING_WAYLAND
  return GDK_IS_WAYLAND_DISPLAY(gdk_display_get_default());
#else
  return false;
#endif
}

std::string config_dir() { return g_get_user_config_dir(); }

std::string autostart_path() {
  return config_dir() + "/autostart/" + std::string(shell::kAppId) + ".desktop";
}

}  // namespace

struct GtkDesktop::TrayRec {
  std::string dir;  // the private icon theme folder
  AppIndicator* indicator = nullptr;
  GtkWidget* menu = nullptr;
  GtkWidget* first = nullptr;
  std::string icon_name;  // the newest icon written
  guint watch = 0;        // the wait for a tray host
  ~TrayRec() {
    if (watch) g_bus_unwatch_name(watch);
    if (indicator) g_object_unref(indicator);
  }
};

namespace {

// The StatusNotifier host's registry on the session bus: where there is none
// (a bare X server, a desktop without a panel), the indicator library falls
// back to a GtkStatusIcon whose icon-path walk reads one entry past the
// theme's search-path array, so the tray waits for a host instead.
constexpr const char* kStatusNotifierWatcher = "org.kde.StatusNotifierWatcher";

bool status_notifier_host_present() {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return false;
  GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "NameHasOwner",
                                                g_variant_new("(s)", kStatusNotifierWatcher), G_VARIANT_TYPE("(b)"),
                                                G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
  g_object_unref(bus);
  if (!reply) return false;
  gboolean owned = FALSE;
  g_variant_get(reply, "(b)", &owned);
  g_variant_unref(reply);
  return owned;
}

// The indicator itself, with the menu, icon and status the tray already has.
void show_indicator(GtkDesktop::TrayRec& rec) {
  if (rec.indicator) return;
  rec.indicator = app_indicator_new(std::string(shell::kAppId).c_str(), "", APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
  app_indicator_set_icon_theme_path(rec.indicator, rec.dir.c_str());
  app_indicator_set_menu(rec.indicator, GTK_MENU(rec.menu));
  // Indicators know no double click: their secondary activation (a middle
  // click) stands in for it and brings the window forward, as the first
  // item does.
  if (rec.first) app_indicator_set_secondary_activate_target(rec.indicator, rec.first);
  if (!rec.icon_name.empty())
    app_indicator_set_icon_full(rec.indicator, rec.icon_name.c_str(), std::string(ui_assets::kProductName).c_str());
  app_indicator_set_status(rec.indicator, APP_INDICATOR_STATUS_ACTIVE);
}

void on_tray_host_appeared(GDBusConnection*, const gchar*, const gchar*, gpointer data) {
  show_indicator(*static_cast<GtkDesktop::TrayRec*>(data));
}

}  // namespace

struct GtkDesktop::WindowMenu {
  GtkWidget* slot = nullptr;
  GtkWidget* bar = nullptr;
  GtkAccelGroup* accel = nullptr;
};

GtkDesktop::GtkDesktop(std::function<std::string(GtkWidget*)> window_label) : window_label_(std::move(window_label)) {}

GtkDesktop::~GtkDesktop() {
  for (const std::string& a : grabbed_) keybinder_unbind(a.c_str(), on_keybinder_key);
  trays_.clear();
  for (auto& [window, m] : window_menus_)
    if (m->accel) g_object_unref(m->accel);
  if (!icon_dir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(icon_dir_, ec);
  }
}

host::DesktopServices GtkDesktop::services() { return host::DesktopServices{this, this, this, this, this, this}; }

// Tray

base::Result<void> GtkDesktop::create_tray(std::string_view id, const host::TrayOptions& options) {
  if (trays_.contains(id)) return base::fail("a tray labelled " + std::string(id) + " already exists");
  if (icon_dir_.empty()) {
    GError* error = nullptr;
    gchar* dir = g_dir_make_tmp("ombrix-tray-XXXXXX", &error);
    if (!dir) {
      std::string text = error ? error->message : "cannot make the tray icon folder";
      g_clear_error(&error);
      return base::fail(text);
    }
    icon_dir_ = dir;
    g_free(dir);
  }
  auto rec = std::make_unique<TrayRec>();
  rec->dir = icon_dir_;
  // No title: the fallback status icon of a desktop without an indicator
  // host names its own window after it, beside the browser windows.
  (void)options.tooltip;
  rec->menu = gtk_menu_new();
  GtkWidget* first = nullptr;
  for (const host::TrayMenuItem& item : options.menu) {
    GtkWidget* w = gtk_menu_item_new_with_label(item.label.c_str());
    attach_tag(w, this, item.id, nullptr);
    g_signal_connect(w, "activate", G_CALLBACK(on_tray_item), nullptr);
    gtk_menu_shell_append(GTK_MENU_SHELL(rec->menu), w);
    if (!first) first = w;
  }
  gtk_widget_show_all(rec->menu);
  if (first) g_object_set_data(G_OBJECT(first), "ombrix-secondary", GINT_TO_POINTER(1));
  rec->first = first;
  TrayRec* raw = rec.get();
  trays_.emplace(std::string(id), std::move(rec));
  if (auto r = set_tray_icon(id, options.rgba, options.width, options.height); !r) return r;
  if (status_notifier_host_present()) {
    show_indicator(*raw);
  } else {
    shell::log(shell::LogLevel::Info, kDesktopLogTarget, "no tray host on this desktop: the tray icon waits for one");
    raw->watch = g_bus_watch_name(G_BUS_TYPE_SESSION, kStatusNotifierWatcher, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                  on_tray_host_appeared, nullptr, raw, nullptr);
  }
  return {};
}

bool GtkDesktop::has_tray(std::string_view id) const { return trays_.contains(id); }

base::Result<void> GtkDesktop::set_tray_icon(std::string_view id, std::span<const uint8_t> rgba, uint32_t width,
                                             uint32_t height) {
  auto it = trays_.find(id);
  if (it == trays_.end()) return base::fail("no tray " + std::string(id));
  // A new name for each icon: the indicator host caches icons by name.
  const std::string name = "ombrix-tray-" + std::to_string(++icon_serial_);
  const std::string path = icon_dir_ + "/" + name + ".png";
  if (auto r = write_png(path, rgba, width, height); !r) return r;
  it->second->icon_name = name;
  if (it->second->indicator)
    app_indicator_set_icon_full(it->second->indicator, name.c_str(), std::string(ui_assets::kProductName).c_str());
  // The icon before stays on disk until the next change, as a host may still read it.
  if (icon_serial_ > 1) {
    std::error_code ec;
    std::filesystem::remove(icon_dir_ + "/ombrix-tray-" + std::to_string(icon_serial_ - 2) + ".png", ec);
  }
  return {};
}

void GtkDesktop::set_tray_handlers(std::function<void(std::string_view)> on_menu,
                                   std::function<void(host::TrayIconEvent)> on_icon) {
  on_tray_menu_ = std::move(on_menu);
  on_tray_icon_ = std::move(on_icon);
}

void GtkDesktop::tray_item_chosen(GtkWidget* item) {
  auto* tag = static_cast<ItemTag*>(g_object_get_data(G_OBJECT(item), "ombrix-item"));
  if (tag && on_tray_menu_) on_tray_menu_(tag->id);
}

// Menu bar

std::string gtk_accelerator_text(std::string_view accelerator) {
  std::string out;
  std::string_view rest = accelerator;
  // Modifiers up to the last "+", which ends the key (the key itself may be "+").
  while (true) {
    size_t plus = rest.find('+');
    if (plus == std::string_view::npos || plus + 1 >= rest.size()) break;
    std::string_view mod = rest.substr(0, plus);
    if (mod == "CmdOrCtrl" || mod == "CommandOrControl" || mod == "Ctrl" || mod == "Control") {
      // "CmdOrCtrl" is the primary modifier, Ctrl on Linux; "Ctrl" is Ctrl itself.
      out += (mod == "Ctrl" || mod == "Control") ? "<Control>" : "<Primary>";
    } else if (mod == "Shift") {
      out += "<Shift>";
    } else if (mod == "Alt" || mod == "Option") {
      out += "<Alt>";
    } else if (mod == "Super" || mod == "Meta") {
      out += "<Super>";
    } else {
      return {};
    }
    rest.remove_prefix(plus + 1);
  }
  if (rest.empty()) return {};
  if (rest.size() == 1) {
    const guint keyval = gdk_unicode_to_keyval(static_cast<unsigned char>(rest[0]));
    const char* name = gdk_keyval_name(gdk_keyval_to_lower(keyval));
    if (!name) return {};
    out += name;
  } else {
    out += rest;
  }
  // Checked with <Control> for <Primary>, which GTK resolves to the same key
  // on Linux; resolving <Primary> itself needs a display's key map.
  std::string check = out;
  for (size_t at = check.find("<Primary>"); at != std::string::npos; at = check.find("<Primary>"))
    check.replace(at, 9, "<Control>");
  guint key = 0;
  GdkModifierType mods{};
  gtk_accelerator_parse(check.c_str(), &key, &mods);
  return key == 0 ? std::string() : out;
}

base::Result<void> GtkDesktop::check_accelerator(std::string_view accelerator) const {
  if (gtk_accelerator_text(accelerator).empty()) return base::fail("cannot parse accelerator " + std::string(accelerator));
  return {};
}

base::Result<void> GtkDesktop::set_app_menu(std::vector<host::Submenu> menu) {
  for (const host::Submenu& sub : menu)
    for (const host::MenuEntry& e : sub.entries)
      if (e.kind == host::MenuEntry::Kind::Own && e.id.empty()) return base::fail("a menu item needs an id");
  menu_ = std::move(menu);
  menu_set_ = true;
  for (auto& [window, m] : window_menus_) build_window_menu(window);
  return {};
}

void GtkDesktop::set_menu_handler(std::function<void(std::string_view, std::string_view)> handler) {
  on_menu_ = std::move(handler);
}

void GtkDesktop::set_quit_handler(std::function<void(std::string_view)> handler) { on_quit_ = std::move(handler); }

void GtkDesktop::attach_window(GtkWidget* window, GtkWidget* slot) {
  auto m = std::make_unique<WindowMenu>();
  m->slot = slot;
  m->accel = gtk_accel_group_new();
  gtk_window_add_accel_group(GTK_WINDOW(window), m->accel);
  window_menus_[window] = std::move(m);
  if (menu_set_) build_window_menu(window);
}

void GtkDesktop::detach_window(GtkWidget* window) {
  auto it = window_menus_.find(window);
  if (it == window_menus_.end()) return;
  if (it->second->accel) g_object_unref(it->second->accel);
  window_menus_.erase(it);
}

void GtkDesktop::toggle_menu_bar(GtkWidget* window) {
  auto it = window_menus_.find(window);
  if (it == window_menus_.end() || !it->second->bar) return;
  GtkWidget* bar = it->second->bar;
  gtk_widget_set_visible(bar, !gtk_widget_get_visible(bar));
}

namespace {

struct PredefinedTag {
  GtkDesktop* desktop;
  host::PredefinedItem item;
  GtkWidget* window;
};

void run_predefined(const PredefinedTag& tag) {
  GtkWindow* window = GTK_WINDOW(tag.window);
  switch (tag.item) {
    case host::PredefinedItem::About:
      // The About box without application details.
      gtk_show_about_dialog(window, "program-name", std::string(ui_assets::kProductName).c_str(), nullptr);
      break;
    case host::PredefinedItem::Quit:
      tag.desktop->quit_chosen(tag.window);
      break;
    case host::PredefinedItem::CloseWindow:
      gtk_window_close(window);  // as the window manager asks: the close may be held
      break;
    case host::PredefinedItem::Minimize:
      gtk_window_iconify(window);
      break;
    case host::PredefinedItem::Maximize:
      gtk_window_maximize(window);
      break;
    default:
      if (WebKitWebView* view = focused_web_view(tag.window))
        webkit_web_view_execute_editing_command(view, editing_command(tag.item));
      break;
  }
}

void on_predefined_item(GtkMenuItem* item, gpointer) {
  auto* tag = static_cast<PredefinedTag*>(g_object_get_data(G_OBJECT(item), "ombrix-predefined"));
  if (tag) run_predefined(*tag);
}

gboolean on_predefined_key(GtkAccelGroup*, GObject*, guint, GdkModifierType, gpointer data) {
  run_predefined(*static_cast<PredefinedTag*>(data));
  return TRUE;
}

}  // namespace

void GtkDesktop::build_window_menu(GtkWidget* window) {
  auto it = window_menus_.find(window);
  if (it == window_menus_.end()) return;
  WindowMenu& m = *it->second;
  if (m.bar) gtk_widget_destroy(m.bar);
  m.bar = build_menu_bar(window, m.accel);
  gtk_box_pack_start(GTK_BOX(m.slot), m.bar, FALSE, FALSE, 0);
  gtk_box_reorder_child(GTK_BOX(m.slot), m.bar, 0);
  // The chrome draws the window's own top row: the bar is there for its
  // keys and shows when Alt is pressed and released alone.
  gtk_widget_show_all(m.bar);
  // Kept hidden when the window itself is shown with all its children.
  gtk_widget_set_no_show_all(m.bar, TRUE);
  gtk_widget_hide(m.bar);
}

GtkWidget* GtkDesktop::build_menu_bar(GtkWidget* window, GtkAccelGroup* accel) {
  GtkWidget* bar = gtk_menu_bar_new();
  for (const host::Submenu& sub : menu_) {
    GtkWidget* top = gtk_menu_item_new_with_label(sub.title.c_str());
    GtkWidget* menu = gtk_menu_new();
    gtk_menu_set_accel_group(GTK_MENU(menu), accel);
    for (const host::MenuEntry& e : sub.entries) {
      GtkWidget* item = nullptr;
      switch (e.kind) {
        case host::MenuEntry::Kind::Separator:
          item = gtk_separator_menu_item_new();
          break;
        case host::MenuEntry::Kind::Own:
          item = gtk_menu_item_new_with_label(e.label.c_str());
          attach_tag(item, this, e.id, window);
          g_signal_connect(item, "activate", G_CALLBACK(on_menu_item), nullptr);
          // The keys themselves reach the chrome through the window's key
          // handler; the menu shows them.
          if (!e.accelerator.empty()) show_accelerator(item, gtk_accelerator_text(e.accelerator));
          break;
        case host::MenuEntry::Kind::Predefined: {
          item = gtk_menu_item_new_with_mnemonic(e.label.empty() ? default_label(e.predefined) : e.label.c_str());
          auto* tag = new PredefinedTag{this, e.predefined, window};
          g_object_set_data_full(G_OBJECT(item), "ombrix-predefined", tag,
                                 [](gpointer p) { delete static_cast<PredefinedTag*>(p); });
          g_signal_connect(item, "activate", G_CALLBACK(on_predefined_item), nullptr);
          if (const char* keys = default_accelerator(e.predefined)) {
            show_accelerator(item, keys);
            if (bound_by_the_menu(e.predefined)) {
              guint key = 0;
              GdkModifierType mods{};
              gtk_accelerator_parse(keys, &key, &mods);
              auto* key_tag = new PredefinedTag{this, e.predefined, window};
              GClosure* closure = g_cclosure_new(G_CALLBACK(on_predefined_key), key_tag,
                                                 [](gpointer p, GClosure*) { delete static_cast<PredefinedTag*>(p); });
              gtk_accel_group_connect(accel, key, mods, GtkAccelFlags(0), closure);
            }
          }
          break;
        }
      }
      gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    }
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), menu);
    gtk_menu_shell_append(GTK_MENU_SHELL(bar), top);
  }
  return bar;
}

void GtkDesktop::menu_item_chosen(GtkWidget* item) {
  auto* tag = static_cast<ItemTag*>(g_object_get_data(G_OBJECT(item), "ombrix-item"));
  if (!tag || !on_menu_) return;
  on_menu_(tag->id, tag->window ? window_label_(tag->window) : std::string());
}

void GtkDesktop::quit_chosen(GtkWidget* window) {
  if (on_quit_) on_quit_(window_label_(window));
}

// Global shortcuts

base::Result<void> GtkDesktop::register_shortcut(std::string_view accelerator) {
  if (on_wayland()) {
    // Wayland offers no global key grab: the capture does nothing there.
    if (!wayland_noted_) {
      shell::log(shell::LogLevel::Info, kDesktopLogTarget, "global shortcuts are not available on Wayland");
      wayland_noted_ = true;
    }
    return {};
  }
  const std::string key(accelerator);
  if (std::ranges::find(grabbed_, key) != grabbed_.end()) return base::fail(key + " is already registered");
  if (!keybinder_ready_) {
    keybinder_init();
    keybinder_ready_ = true;
  }
  if (!keybinder_bind(key.c_str(), on_keybinder_key, this)) return base::fail("cannot grab " + key);
  grabbed_.push_back(key);
  return {};
}

base::Result<void> GtkDesktop::unregister_shortcut(std::string_view accelerator) {
  if (on_wayland()) return {};
  auto it = std::ranges::find(grabbed_, std::string(accelerator));
  if (it == grabbed_.end()) return base::fail(std::string(accelerator) + " is not registered");
  keybinder_unbind(it->c_str(), on_keybinder_key);
  grabbed_.erase(it);
  return {};
}

void GtkDesktop::set_shortcut_handler(std::function<void(std::string_view)> handler) {
  on_shortcut_ = std::move(handler);
}

void GtkDesktop::shortcut_pressed(const std::string& accelerator) {
  if (on_shortcut_) on_shortcut_(accelerator);
}

// Dialogs

namespace {

GtkWindow* active_window() {
  GList* all = gtk_window_list_toplevels();
  GtkWindow* found = nullptr;
  for (GList* l = all; l; l = l->next)
    if (gtk_window_is_active(GTK_WINDOW(l->data))) found = GTK_WINDOW(l->data);
  g_list_free(all);
  return found;
}

void add_filters(GtkFileChooser* chooser, const host::FileDialogOptions& options) {
  for (const host::FileFilter& f : options.filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    for (const std::string& ext : f.extensions) gtk_file_filter_add_pattern(filter, ("*." + ext).c_str());
    gtk_file_chooser_add_filter(chooser, filter);
  }
}

struct OpenCall {
  std::function<void(std::optional<std::vector<std::string>>)> done;
};
struct SaveCall {
  std::function<void(std::optional<std::string>)> done;
};

void on_open_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<OpenCall> call(static_cast<OpenCall*>(data));
  std::optional<std::vector<std::string>> paths;
  if (response == GTK_RESPONSE_ACCEPT) {
    paths.emplace();
    GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
    for (GSList* l = files; l; l = l->next) {
      paths->emplace_back(static_cast<char*>(l->data));
      g_free(l->data);
    }
    g_slist_free(files);
  }
  g_object_unref(dialog);
  call->done(std::move(paths));
}

void on_save_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<SaveCall> call(static_cast<SaveCall*>(data));
  std::optional<std::string> path;
  if (response == GTK_RESPONSE_ACCEPT) {
    if (char* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      path = name;
      g_free(name);
    }
  }
  g_object_unref(dialog);
  call->done(std::move(path));
}

}  // namespace

void GtkDesktop::open_file(const host::FileDialogOptions& options,
                           std::function<void(std::optional<std::vector<std::string>>)> done) {
  const GtkFileChooserAction action =
      options.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(options.title.empty() ? "Open" : options.title.c_str(),
                                                             active_window(), action, "_Open", "_Cancel");
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(dialog), options.multiple);
  add_filters(GTK_FILE_CHOOSER(dialog), options);
  g_signal_connect(dialog, "response", G_CALLBACK(on_open_response), new OpenCall{std::move(done)});
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

void GtkDesktop::save_file(const host::FileDialogOptions& options, std::function<void(std::optional<std::string>)> done) {
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(options.title.empty() ? "Save" : options.title.c_str(),
                                                             active_window(), GTK_FILE_CHOOSER_ACTION_SAVE, "_Save",
                                                             "_Cancel");
  gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(dialog), TRUE);
  if (!options.default_path.empty()) {
    std::filesystem::path p(options.default_path);
    if (p.has_parent_path())
      gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), p.parent_path().c_str());
    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialog), p.filename().c_str());
  }
  add_filters(GTK_FILE_CHOOSER(dialog), options);
  g_signal_connect(dialog, "response", G_CALLBACK(on_save_response), new SaveCall{std::move(done)});
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

namespace {

struct MessageCall {
  std::function<void(bool)> done;
};

void on_message_response(GtkDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<MessageCall> call(static_cast<MessageCall*>(data));
  gtk_widget_destroy(GTK_WIDGET(dialog));
  call->done(response == GTK_RESPONSE_OK);
}

}  // namespace

void GtkDesktop::message(std::string_view title, std::string_view text, std::function<void(bool)> done) {
  GtkWidget* dialog = gtk_message_dialog_new(active_window(), GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_INFO,
                                             GTK_BUTTONS_OK, "%s", std::string(text).c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), std::string(title).c_str());
  g_signal_connect(dialog, "response", G_CALLBACK(on_message_response), new MessageCall{std::move(done)});
  gtk_widget_show(dialog);
}

// Opener

base::Result<void> GtkDesktop::open_url(std::string_view url) {
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(std::string(url).c_str(), nullptr, &error)) {
    std::string text = error ? error->message : "cannot open " + std::string(url);
    g_clear_error(&error);
    return base::fail(text);
  }
  return {};
}

namespace {

base::Result<std::string> file_uri(std::string_view path) {
  GError* error = nullptr;
  gchar* uri = g_filename_to_uri(std::string(path).c_str(), nullptr, &error);
  if (!uri) {
    std::string text = error ? error->message : "not a file path";
    g_clear_error(&error);
    return base::fail(text);
  }
  std::string out = uri;
  g_free(uri);
  return out;
}

}  // namespace

base::Result<void> GtkDesktop::open_path(std::string_view path) {
  auto uri = file_uri(path);
  if (!uri) return std::unexpected(uri.error());
  return open_url(*uri);
}

base::Result<void> GtkDesktop::reveal_path(std::string_view path) {
  auto file = file_uri(path);
  if (!file) return std::unexpected(file.error());
  const char* uri = file->c_str();
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus) {
    const gchar* uris[] = {uri, nullptr};
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
        "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    g_object_unref(bus);
    if (reply) {
      g_variant_unref(reply);
      return {};
    }
  }
  g_clear_error(&error);
  // No file manager answers on the bus: the folder opens instead.
  return open_path(std::filesystem::path(path).parent_path().string());
}

std::string GtkDesktop::downloads_dir() const {
  if (const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)) return dir;
  const char* home = g_get_home_dir();
  return home ? std::string(home) + "/Downloads" : std::string();
}

// Autostart

std::string desktop_exec_quoted(std::string_view program) {
  std::string out = "\"";
  for (char c : program) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    // A percent sign is a field code in Exec; doubled it stands for itself.
    if (c == '%') out += '%';
    out += c;
  }
  out += '"';
  return out;
}

base::Result<void> GtkDesktop::enable() {
  std::error_code ec;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return base::fail("cannot find the program: " + ec.message());
  const std::filesystem::path file = autostart_path();
  std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) return base::fail("cannot make " + file.parent_path().string() + ": " + ec.message());
  const std::string tmp = file.string() + ".tmp";
  {
    std::ofstream out(tmp, std::ios::trunc);
    out << "[Desktop Entry]\nType=Application\nName=" << ui_assets::kProductName
        << "\nExec=" << desktop_exec_quoted(program.string()) << "\nX-GNOME-Autostart-enabled=true\n";
    if (!out) return base::fail("cannot write " + tmp);
  }
  std::filesystem::rename(tmp, file, ec);
  if (ec) return base::fail("cannot write " + file.string() + ": " + ec.message());
  return {};
}

base::Result<void> GtkDesktop::disable() {
  std::error_code ec;
  std::filesystem::remove(autostart_path(), ec);
  if (ec) return base::fail("cannot remove " + autostart_path() + ": " + ec.message());
  return {};
}

base::Result<bool> GtkDesktop::is_enabled() const {
  std::error_code ec;
  return std::filesystem::exists(autostart_path(), ec);
}

}  // namespace gtkhost
