#pragma once
// The keys of the application menu: each, pressed with the primary modifier
// (the control key here), sends its menu action to the window's chrome as
// the event "menu-action". The chrome's own key table lists the same keys.
#include <span>
#include <string_view>

namespace host {

struct MenuAccelerator {
  std::string_view key;  // an X keysym name, lower case for letters ("t", "Tab", "comma", "Left")
  bool shift = false;
  std::string_view action;
};

std::span<const MenuAccelerator> menu_accelerators();

// The action of a key pressed with the primary modifier, or empty.
std::string_view menu_action_for(std::string_view key, bool shift);

// The action of a key pressed with Alt alone (the arrow keys' history
// steps, "Left" and "Right"), or empty. Window-wide: the chrome's own view
// gets them from the shell too.
std::string_view alt_action_for(std::string_view key);

// True for the keys the chrome leaves to the shell even while its own view
// has the focus (a new window is the shell's to open).
bool menu_action_is_the_shells(std::string_view action);

// True for the actions that leave the user typing into the chrome (the
// address bar, the palette, the find bar, a new tab's page): the chrome's
// view takes the keyboard focus from a tab's web view for them.
bool menu_action_types_into_chrome(std::string_view action);

}  // namespace host
