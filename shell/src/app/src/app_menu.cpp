/*
 * Holds the application menu as plain data and installs it on the platform's menu bar. The table
 * is built once and shared through app_menu(); build_app_menu() edits a copy of it, dropping the
 * accelerators this platform refuses, and then hands that copy over. Choices come back through two
 * handlers: an item's id goes to forward_menu_action, a quit to quit_from_menu, both with the
 * label of the window concerned. The handlers hold a reference to the AppState, which must
 * therefore outlive their use by the menu bar.
 */
#include "app/app_menu.h"

#include "app/window_commands.h"
#include "shell/log.h"

namespace app {

namespace {

using host::MenuEntry;
using host::PredefinedItem;

// An entry answered by the application itself, known by its id. PredefinedItem::About merely fills
// the last field here and in separator(); `kind` tells that it carries no meaning.
MenuEntry own(std::string id, std::string label, std::string accelerator = {}) {
  return MenuEntry{MenuEntry::Kind::Own, std::move(id), std::move(label), std::move(accelerator),
                   PredefinedItem::About};
}
MenuEntry separator() { return MenuEntry{MenuEntry::Kind::Separator, {}, {}, {}, PredefinedItem::About}; }
// Has neither id nor accelerator: `item` alone identifies the entry, so it never takes part in the
// accelerator check below.
MenuEntry predefined(PredefinedItem item, std::string label = {}) {
  return MenuEntry{MenuEntry::Kind::Predefined, {}, std::move(label), {}, item};
}

// The ids follow the "mb-ACTION" form that forward_menu_action expects, so "mb-new-tab" stands for
// the action "new-tab". Next Tab and Previous Tab name Ctrl and not CmdOrCtrl, which keeps them on
// the Control key where CmdOrCtrl means Command.
std::vector<host::Submenu> make_menu() {
  return {
      {"Ombrix Browser",
       {predefined(PredefinedItem::About, "About Ombrix Browser"), separator(),
        own("mb-settings", "Settings\u2026", "CmdOrCtrl+,"), separator(), predefined(PredefinedItem::Quit)}},
      {"File",
       {own("mb-new-tab", "New Tab", "CmdOrCtrl+T"), own("mb-new-private-tab", "New Private Tab", "CmdOrCtrl+Shift+P"),
        own("mb-new-window", "New Window", "CmdOrCtrl+N"), separator(),
        own("mb-open-file", "Open File\u2026", "CmdOrCtrl+O"), separator(),
        own("mb-reopen-tab", "Reopen Closed Tab", "CmdOrCtrl+Shift+T"), separator(),
        own("mb-close-tab", "Close Tab", "CmdOrCtrl+W"), predefined(PredefinedItem::CloseWindow, "Close Window")}},
      {"Edit",
       {predefined(PredefinedItem::Undo), predefined(PredefinedItem::Redo), separator(),
        predefined(PredefinedItem::Cut), predefined(PredefinedItem::Copy), predefined(PredefinedItem::Paste),
        predefined(PredefinedItem::SelectAll), separator(), own("mb-find", "Find in Page\u2026", "CmdOrCtrl+F"),
        own("mb-location", "Open Location\u2026", "CmdOrCtrl+L")}},
      {"View",
       {own("mb-reload", "Reload", "CmdOrCtrl+R"), own("mb-reader", "Toggle Reader Mode", "CmdOrCtrl+Shift+R"),
        separator(), own("mb-zoom-in", "Zoom In", "CmdOrCtrl+="), own("mb-zoom-out", "Zoom Out", "CmdOrCtrl+-"),
        own("mb-zoom-reset", "Actual Size", "CmdOrCtrl+0"), separator(),
        own("mb-next-tab", "Next Tab", "Ctrl+Tab"), own("mb-prev-tab", "Previous Tab", "Ctrl+Shift+Tab"),
        own("mb-group", "Group Active Tab", "CmdOrCtrl+Shift+G"), separator(),
        own("mb-palette", "Command Palette\u2026", "CmdOrCtrl+K"),
        own("mb-vertical-tabs", "Toggle Vertical Tabs", "CmdOrCtrl+Shift+B")}},
      {"History",
       {own("mb-back", "Back", "CmdOrCtrl+["), own("mb-forward", "Forward", "CmdOrCtrl+]"), separator(),
        own("mb-history", "Show All History", "CmdOrCtrl+Y")}},
      {"Bookmarks",
       {own("mb-bookmark", "Bookmark This Page\u2026", "CmdOrCtrl+D"),
        own("mb-bookmarks", "Show Bookmarks", "CmdOrCtrl+Shift+O"), separator(),
        own("mb-downloads", "Downloads", "CmdOrCtrl+Shift+J"), own("mb-memory", "Memory"),
        own("mb-research", "Research")}},
      {"Window", {predefined(PredefinedItem::Minimize), predefined(PredefinedItem::Maximize)}},
  };
}

}  // namespace

const std::vector<host::Submenu>& app_menu() {
  // Built on the first call, once even if threads race for it, so callers may keep the reference.
  static const std::vector<host::Submenu> menu = make_menu();
  return menu;
}

base::Result<void> build_app_menu(AppState& state) {
  host::MenuBar* bar = state.platform.desktop().menu_bar;
  if (!bar) return base::fail("no menu bar on this platform");
  // A copy, because accelerators may be cleared below and the shared table must keep them.
  std::vector<host::Submenu> menu = app_menu();
  // An accelerator the platform cannot parse costs only itself: the item stays.
  for (host::Submenu& sub : menu)
    for (MenuEntry& e : sub.entries)
      if (e.kind == MenuEntry::Kind::Own && !e.accelerator.empty())
        if (auto r = bar->check_accelerator(e.accelerator); !r) {
          // Logged before the clear; the item can still be chosen with the pointer.
          shell::log_warn(kLogTarget, "menu item " + e.id + " shown without its accelerator: " + r.error());
          e.accelerator.clear();
        }
  // The handlers are connected only after this succeeds, which keeps the promise that a failure
  // installs nothing.
  if (auto r = bar->set_app_menu(std::move(menu)); !r) return r;
  // The label passes through so that the action reaches the window in which it was chosen.
  bar->set_menu_handler([&state](std::string_view id, std::string_view window) {
    forward_menu_action(state, id, window);
  });
  bar->set_quit_handler([&state](std::string_view window) { quit_from_menu(state, window); });
  return {};
}

}  // namespace app
