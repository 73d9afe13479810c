#pragma once
// The application menu: a bar of titled submenus shown in every browser
// window. Called on the UI thread.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace host {

// The platform's own items, whose behaviour the platform supplies.
enum class PredefinedItem : unsigned char {
  About, Quit, CloseWindow, Undo, Redo, Cut, Copy, Paste, SelectAll, Minimize, Maximize
};

struct MenuEntry {
  enum class Kind : unsigned char { Own, Separator, Predefined } kind = Kind::Own;
  std::string id;     // Own
  std::string label;  // Own; for Predefined, empty for the platform's default label
  // Own: accelerator text, "CmdOrCtrl+Shift+T" style; none when empty.
  std::string accelerator;
  PredefinedItem predefined = PredefinedItem::About;
};

struct Submenu {
  std::string title;
  std::vector<MenuEntry> entries;
};

class MenuBar {
 public:
  virtual ~MenuBar() = default;
  // Checks an own item's accelerator text: an error when the platform cannot parse it.
  virtual base::Result<void> check_accelerator(std::string_view accelerator) const = 0;
  // Makes `menu` the menu of every browser window, present and future.
  virtual base::Result<void> set_app_menu(std::vector<Submenu> menu) = 0;
  // One listener for every own item's activation: its id and the window it was chosen in.
  virtual void set_menu_handler(std::function<void(std::string_view id, std::string_view window)> handler) = 0;
  // The predefined Quit item chosen in `window`.
  virtual void set_quit_handler(std::function<void(std::string_view window)> handler) = 0;
};

}  // namespace host
