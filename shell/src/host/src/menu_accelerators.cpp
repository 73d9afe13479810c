/*
 * Maps key presses to named menu actions through one fixed table, which callers can read whole as
 * a span or query by key name and Shift state. The Alt lookup and the two tests on action names do
 * not consult that table; they compare against literals of their own. Across the lookups an empty
 * action means that the key is not bound.
 */
#include "host/menu_accelerators.h"

#include <array>

namespace host {

namespace {

constexpr std::array kAccelerators{
    MenuAccelerator{"t", false, "new-tab"},
    MenuAccelerator{"n", false, "new-window"},
    MenuAccelerator{"p", true, "new-private-tab"},
    MenuAccelerator{"t", true, "reopen-tab"},
    MenuAccelerator{"o", false, "open-file"},
    MenuAccelerator{"w", false, "close-tab"},
    MenuAccelerator{"l", false, "location"},
    MenuAccelerator{"k", false, "palette"},
    MenuAccelerator{"f", false, "find"},
    MenuAccelerator{"r", false, "reload"},
    MenuAccelerator{"r", true, "reader"},
    MenuAccelerator{"equal", false, "zoom-in"},
    // "+" is Shift with "=" on some layouts and a key of its own on others.
    MenuAccelerator{"plus", false, "zoom-in"},
    MenuAccelerator{"plus", true, "zoom-in"},
    MenuAccelerator{"minus", false, "zoom-out"},
    MenuAccelerator{"0", false, "zoom-reset"},
    MenuAccelerator{"b", true, "vertical-tabs"},
    MenuAccelerator{"bracketleft", false, "back"},
    MenuAccelerator{"Left", false, "back"},
    MenuAccelerator{"bracketright", false, "forward"},
    MenuAccelerator{"Right", false, "forward"},
    MenuAccelerator{"y", false, "history"},
    MenuAccelerator{"d", false, "bookmark"},
    MenuAccelerator{"o", true, "bookmarks"},
    MenuAccelerator{"j", true, "downloads"},
    MenuAccelerator{"comma", false, "settings"},
    MenuAccelerator{"Tab", false, "next-tab"},
    MenuAccelerator{"Tab", true, "prev-tab"},
    MenuAccelerator{"g", true, "group"},
    MenuAccelerator{"1", false, "tab-1"},
    MenuAccelerator{"2", false, "tab-2"},
    MenuAccelerator{"3", false, "tab-3"},
    MenuAccelerator{"4", false, "tab-4"},
    MenuAccelerator{"5", false, "tab-5"},
    MenuAccelerator{"6", false, "tab-6"},
    MenuAccelerator{"7", false, "tab-7"},
    MenuAccelerator{"8", false, "tab-8"},
    MenuAccelerator{"9", false, "tab-last"},
};

}  // namespace

// The span points at a constant with static storage, so it stays valid for the whole run.
std::span<const MenuAccelerator> menu_accelerators() { return kAccelerators; }

bool menu_action_types_into_chrome(std::string_view action) {
  // These names must match the table's spelling exactly; an action renamed only there would
  // quietly get false here.
  constexpr std::array<std::string_view, 5> kTyping{"location", "palette", "find", "new-tab", "new-private-tab"};
  for (std::string_view a : kTyping)
    if (a == action) return true;
  return false;
}

std::string_view alt_action_for(std::string_view key) {
  if (key == "Left") return "back";
  if (key == "Right") return "forward";
  return {};
}

bool menu_action_is_the_shells(std::string_view action) { return action == "new-window"; }

// The first row that matches both key and Shift wins: "t" with Shift passes over the "new-tab" row
// and gives "reopen-tab". Key names compare by case, so "T" finds nothing.
std::string_view menu_action_for(std::string_view key, bool shift) {
  for (const MenuAccelerator& a : kAccelerators)
    if (a.key == key && a.shift == shift) return a.action;
  return {};
}

}  // namespace host
