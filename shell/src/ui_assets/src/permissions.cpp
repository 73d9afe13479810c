/*
 * Decides which plugin commands a caller may run and which URLs the opener accepts. Window labels,
 * web view labels and URLs are matched against short pattern lists by one wildcard matcher, while
 * command keys are compared whole with a fixed table. The functions keep no state, so they can be
 * called in any order. A key or label that matches nothing is refused.
 */
#include "ui_assets/permissions.h"

#include <algorithm>
#include <array>

namespace ui_assets {

namespace {

// The capability of the chrome views resolved over the namespaces' default
// sets and its own grants. One grant beyond them: "plugin:opener|open_path",
// with a path scope the shell checks (a file inside the Downloads folder), so
// the downloads page's "Open" works.
constexpr std::array<std::string_view, 118> kAllowed{
    // core:app default set
    "plugin:app|version", "plugin:app|name", "plugin:app|framework_version", "plugin:app|identifier",
    "plugin:app|bundle_type", "plugin:app|register_listener", "plugin:app|remove_listener",
    "plugin:app|supports_multiple_windows",
    // core:event
    "plugin:event|listen", "plugin:event|unlisten", "plugin:event|emit", "plugin:event|emit_to",
    // core:image
    "plugin:image|new", "plugin:image|from_bytes", "plugin:image|from_path", "plugin:image|rgba", "plugin:image|size",
    // core:menu
    "plugin:menu|new", "plugin:menu|append", "plugin:menu|prepend", "plugin:menu|insert", "plugin:menu|remove",
    "plugin:menu|remove_at", "plugin:menu|items", "plugin:menu|get", "plugin:menu|popup", "plugin:menu|create_default",
    "plugin:menu|set_as_app_menu", "plugin:menu|set_as_window_menu", "plugin:menu|text", "plugin:menu|set_text",
    "plugin:menu|is_enabled", "plugin:menu|set_enabled", "plugin:menu|set_accelerator",
    "plugin:menu|set_as_windows_menu_for_nsapp", "plugin:menu|set_as_help_menu_for_nsapp", "plugin:menu|is_checked",
    "plugin:menu|set_checked", "plugin:menu|set_icon",
    // core:path
    "plugin:path|resolve_directory", "plugin:path|resolve", "plugin:path|normalize", "plugin:path|join",
    "plugin:path|dirname", "plugin:path|extname", "plugin:path|basename", "plugin:path|is_absolute",
    // core:resources
    "plugin:resources|close",
    // core:tray
    "plugin:tray|new", "plugin:tray|get_by_id", "plugin:tray|remove_by_id", "plugin:tray|set_icon",
    "plugin:tray|set_menu", "plugin:tray|set_tooltip", "plugin:tray|set_title", "plugin:tray|set_visible",
    "plugin:tray|set_temp_dir_path", "plugin:tray|set_icon_as_template", "plugin:tray|set_icon_with_as_template",
    "plugin:tray|set_show_menu_on_left_click",
    // core:webview default set
    "plugin:webview|get_all_webviews", "plugin:webview|webview_position", "plugin:webview|webview_size",
    "plugin:webview|internal_toggle_devtools",
    // core:window default set, then the capability's own window grants
    "plugin:window|get_all_windows", "plugin:window|scale_factor", "plugin:window|inner_position",
    "plugin:window|outer_position", "plugin:window|inner_size", "plugin:window|outer_size",
    "plugin:window|is_fullscreen", "plugin:window|is_minimized", "plugin:window|is_maximized",
    "plugin:window|is_focused", "plugin:window|is_decorated", "plugin:window|is_resizable",
    "plugin:window|is_maximizable", "plugin:window|is_minimizable", "plugin:window|is_closable",
    "plugin:window|is_visible", "plugin:window|is_enabled", "plugin:window|title", "plugin:window|current_monitor",
    "plugin:window|primary_monitor", "plugin:window|monitor_from_point", "plugin:window|available_monitors",
    "plugin:window|cursor_position", "plugin:window|theme", "plugin:window|is_always_on_top",
    "plugin:window|activity_name", "plugin:window|scene_identifier", "plugin:window|internal_toggle_maximize",
    "plugin:window|start_dragging", "plugin:window|minimize", "plugin:window|toggle_maximize", "plugin:window|close",
    "plugin:window|destroy", "plugin:window|hide", "plugin:window|show", "plugin:window|unminimize",
    "plugin:window|set_focus", "plugin:window|set_title", "plugin:window|set_theme",
    // autostart
    "plugin:autostart|enable", "plugin:autostart|disable", "plugin:autostart|is_enabled",
    // dialog
    "plugin:dialog|message", "plugin:dialog|open", "plugin:dialog|save",
    // opener
    "plugin:opener|open_url", "plugin:opener|reveal_item_in_dir", "plugin:opener|open_path",
    // process
    "plugin:process|exit", "plugin:process|restart",
    // updater
    "plugin:updater|check", "plugin:updater|download", "plugin:updater|install",
    "plugin:updater|download_and_install",
};

// "main" has no star and matches just itself; "win-*" matches "win-2" and also "win-", since a
// star may stand for an empty run.
constexpr std::array<std::string_view, 2> kWindowPatterns{"main", "win-*"};
// The hyphen belongs to the pattern, so "chrome-2" matches and "chromeless" does not.
constexpr std::array<std::string_view, 2> kWebviewPatterns{"chrome", "chrome-*"};
constexpr std::array<std::string_view, 4> kOpenerUrls{"mailto:*", "tel:*", "http://*", "https://*"};

// Matches the whole text, not a part of it. Traced for "a*bc" and "abbc": the star first takes
// nothing, "b" matches, then "c" meets the second "b"; the star is widened by one character and
// "bc" matches the rest.
bool glob_match(std::string_view pattern, std::string_view text) {
  // Iterative "*" matching: the last star's position is the only state kept.
  size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
  while (t < text.size()) {
    // The star is tested before the literal comparison, so a "*" in the text cannot use up the
    // pattern's star as an ordinary character.
    if (p < pattern.size() && pattern[p] == '*') {
      // Remember the star and where its run begins in the text; the run starts out empty. A later
      // star replaces an earlier one, which never needs to be widened again.
      star = p++;
      mark = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      // On a mismatch the last star takes one more character and matching resumes just after it.
      // mark grows each time, so the loop ends.
      p = star + 1;
      t = ++mark;
    } else {
      // A mismatch with no star before it cannot be repaired.
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The text is used up and trailing stars have been skipped, so pattern characters still left
  // mean no match: "win-*" refuses "win".
  return p == pattern.size();
}

template <size_t N>
bool any_matches(const std::array<std::string_view, N>& patterns, std::string_view text) {
  return std::ranges::any_of(patterns, [&](std::string_view p) { return glob_match(p, text); });
}

}  // namespace

// The table's length is written out, so adding a key means raising it too; a length larger than
// the list would leave empty keys at the end.
std::span<const std::string_view> allowed_plugin_commands() { return kAllowed; }

bool label_matches(std::string_view pattern, std::string_view label) { return glob_match(pattern, label); }

// All three conditions must hold: local content, a known window label and a known web view label;
// then the key is looked up. An allowed key says nothing about its arguments, so URL and path
// scopes are separate checks.
bool plugin_command_allowed(std::string_view key, const Caller& caller) {
  if (!caller.local) return false;
  if (!any_matches(kWindowPatterns, caller.window) || !any_matches(kWebviewPatterns, caller.webview)) return false;
  // Exact, case-sensitive comparison over the whole key; stars have no meaning here.
  return std::ranges::find(kAllowed, key) != kAllowed.end();
}

std::string acl_refusal(std::string_view key) { return "Command " + std::string(key) + " not allowed by ACL"; }

bool opener_url_in_scope(std::string_view url) { return any_matches(kOpenerUrls, url); }

}  // namespace ui_assets
