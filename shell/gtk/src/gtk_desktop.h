#pragma once
// The desktop services over GTK: the tray (Ayatana AppIndicator), the
// application menu (a GtkMenuBar per window), the system-wide Escape key
// (keybinder on X11), file dialogs (GtkFileChooserNative), the opener (GIO
// and the file manager's D-Bus interface) and autostart (an XDG autostart entry).
#include <gtk/gtk.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/desktop.h"

namespace gtkhost {

class GtkDesktop final : public host::Tray,
                         public host::MenuBar,
                         public host::GlobalShortcut,
                         public host::Dialogs,
                         public host::Opener,
                         public host::Autostart {
 public:
  // `window_label` names a toplevel for the menu's listeners.
  explicit GtkDesktop(std::function<std::string(GtkWidget*)> window_label);
  ~GtkDesktop() override;

  host::DesktopServices services();

  // Gives a new browser window its menu bar (in `slot`, a vertical box above
  // its content) and the predefined items' keys.
  void attach_window(GtkWidget* window, GtkWidget* slot);
  void detach_window(GtkWidget* window);
  // Shows or hides the window's menu bar (Alt pressed and released alone).
  void toggle_menu_bar(GtkWidget* window);

  // Tray
  base::Result<void> create_tray(std::string_view id, const host::TrayOptions& options) override;
  bool has_tray(std::string_view id) const override;
  base::Result<void> set_tray_icon(std::string_view id, std::span<const uint8_t> rgba, uint32_t width,
                                   uint32_t height) override;
  void set_tray_handlers(std::function<void(std::string_view)> on_menu,
                         std::function<void(host::TrayIconEvent)> on_icon) override;

  // MenuBar
  base::Result<void> check_accelerator(std::string_view accelerator) const override;
  base::Result<void> set_app_menu(std::vector<host::Submenu> menu) override;
  void set_menu_handler(std::function<void(std::string_view, std::string_view)> handler) override;
  void set_quit_handler(std::function<void(std::string_view)> handler) override;

  // GlobalShortcut
  base::Result<void> register_shortcut(std::string_view accelerator) override;
  base::Result<void> unregister_shortcut(std::string_view accelerator) override;
  void set_shortcut_handler(std::function<void(std::string_view)> handler) override;

  // Dialogs
  void open_file(const host::FileDialogOptions& options,
                 std::function<void(std::optional<std::vector<std::string>>)> done) override;
  void save_file(const host::FileDialogOptions& options, std::function<void(std::optional<std::string>)> done) override;
  void message(std::string_view title, std::string_view text, std::function<void(bool)> done) override;

  // Opener
  base::Result<void> open_url(std::string_view url) override;
  base::Result<void> open_path(std::string_view path) override;
  base::Result<void> reveal_path(std::string_view path) override;
  std::string downloads_dir() const override;

  // Autostart
  base::Result<void> enable() override;
  base::Result<void> disable() override;
  base::Result<bool> is_enabled() const override;

  // Called from the signal handlers.
  void menu_item_chosen(GtkWidget* item);
  void tray_item_chosen(GtkWidget* item);
  void shortcut_pressed(const std::string& accelerator);
  void quit_chosen(GtkWidget* window);

  struct TrayRec;
  struct WindowMenu;

 private:
  GtkWidget* build_menu_bar(GtkWidget* window, GtkAccelGroup* accel);
  void build_window_menu(GtkWidget* window);

  std::function<std::string(GtkWidget*)> window_label_;
  std::map<std::string, std::unique_ptr<TrayRec>, std::less<>> trays_;
  std::string icon_dir_;  // private temporary icon theme folder
  unsigned icon_serial_ = 0;
  std::function<void(std::string_view)> on_tray_menu_;
  std::function<void(host::TrayIconEvent)> on_tray_icon_;

  std::vector<host::Submenu> menu_;
  bool menu_set_ = false;
  std::map<GtkWidget*, std::unique_ptr<WindowMenu>> window_menus_;
  std::function<void(std::string_view, std::string_view)> on_menu_;
  std::function<void(std::string_view)> on_quit_;

  std::vector<std::string> grabbed_;
  bool keybinder_ready_ = false;
  bool wayland_noted_ = false;
  std::function<void(std::string_view)> on_shortcut_;
};

// "CmdOrCtrl+Shift+T" in GTK's syntax ("<Primary><Shift>t"); empty when it names no key.
std::string gtk_accelerator_text(std::string_view accelerator);

// The autostart entry's Exec value: the program path quoted as the Desktop
// Entry Specification asks, so no character of it acts as a field code or separator.
std::string desktop_exec_quoted(std::string_view program);

}  // namespace gtkhost
