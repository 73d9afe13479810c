/*
 * Lists the commands by name, each with its kind and its group, and finds a row by name. Walking
 * the table and looking up a name use the same array, so a name without a row is unknown to both.
 * Kind and group are independent: "engine_render" is Sync and "engine_paint" Async, though both
 * are in the Engine group, so neither can be derived from the other. The rows are constants and
 * nothing here changes, so calls from several threads need no lock.
 */
#include "command_table.h"

#include <algorithm>

namespace app {

namespace {

using enum CommandKind;

// In the order of the chrome's command index: the local store, the other
// synchronous commands, the tab and window commands, the services and the
// engine session.
constexpr CommandRow kCommands[] = {
    {"history_add", Sync, CommandGroup::Store},
    {"history_mark_typed", Sync, CommandGroup::Store},
    {"history_update_meta", Sync, CommandGroup::Store},
    {"history_recent", Sync, CommandGroup::Store},
    {"history_top", Sync, CommandGroup::Store},
    {"history_search", Sync, CommandGroup::Store},
    {"history_stats", Sync, CommandGroup::Store},
    {"history_delete_url", Sync, CommandGroup::Store},
    {"history_delete_visit", Sync, CommandGroup::Store},
    {"history_clear", Sync, CommandGroup::Store},
    {"highlight_save", Sync, CommandGroup::Store},
    {"highlight_list", Sync, CommandGroup::Store},
    {"highlight_delete", Sync, CommandGroup::Store},
    {"rewind_search", Sync, CommandGroup::Store},
    {"rewind_delete", Sync, CommandGroup::Store},
    {"memory_search", Sync, CommandGroup::Store},
    {"ask_reading", Sync, CommandGroup::Store},
    {"index_page_text", Sync, CommandGroup::Store},
    {"session_bootstrap", Sync, CommandGroup::Store},
    {"session_save", Sync, CommandGroup::Store},
    {"session_delete", Sync, CommandGroup::Store},
    {"session_claim_orphan", Sync, CommandGroup::Store},
    {"setting_get", Sync, CommandGroup::Store},
    {"setting_set", Sync, CommandGroup::Store},
    {"bookmarks_all", Sync, CommandGroup::Store},
    {"bookmark_put", Sync, CommandGroup::Store},
    {"bookmark_delete", Sync, CommandGroup::Store},
    {"downloads_list", Sync, CommandGroup::Store},
    {"downloads_clear", Sync, CommandGroup::Store},
    {"download_started", Sync, CommandGroup::Store},
    {"download_finished", Sync, CommandGroup::Store},
    {"research_create_project", Sync, CommandGroup::Store},
    {"research_rename_project", Sync, CommandGroup::Store},
    {"research_list_projects", Sync, CommandGroup::Store},
    {"research_delete_project", Sync, CommandGroup::Store},
    {"research_capture", Sync, CommandGroup::Store},
    {"research_bump_dwell", Sync, CommandGroup::Store},
    {"research_delete_page", Sync, CommandGroup::Store},
    {"research_add_clipping", Sync, CommandGroup::Store},
    {"research_delete_clipping", Sync, CommandGroup::Store},
    {"research_project_data", Sync, CommandGroup::Store},
    {"research_export_markdown", Sync, CommandGroup::Store},
    {"engine_eval_js", Sync, CommandGroup::Engine},
    {"engine_render", Sync, CommandGroup::Engine},
    {"shields_state", Sync, CommandGroup::Surface},
    {"blocked_tracker_count", Sync, CommandGroup::Surface},
    {"shields_set_enabled", Sync, CommandGroup::Surface},
    {"set_doh_resolver", Sync, CommandGroup::Surface},
    {"db_key_is_fallback", Sync, CommandGroup::Surface},
    {"escape_capture", Sync, CommandGroup::Tab},
    {"show_from_tray", Sync, CommandGroup::Tab},
    {"hide_to_tray", Sync, CommandGroup::Tab},
    {"set_accent_icon", Sync, CommandGroup::Tab},
    {"create_tab", Async, CommandGroup::TabArgs},
    {"update_tab_privacy", Async, CommandGroup::TabArgs},
    {"create_browser_window", Async, CommandGroup::Tab},
    {"layout_webviews", Async, CommandGroup::TabArgs},
    {"close_tab", Async, CommandGroup::Tab},
    {"move_tab_webview", Async, CommandGroup::Tab},
    {"tab_go_back", Async, CommandGroup::Tab},
    {"tab_go_forward", Async, CommandGroup::Tab},
    {"stop_tab", Async, CommandGroup::Tab},
    {"reload_tab", Async, CommandGroup::Tab},
    {"navigate_tab", Async, CommandGroup::TabArgs},
    {"get_tab_url", Async, CommandGroup::Tab},
    {"set_tab_muted", Async, CommandGroup::Tab},
    {"set_tab_zoom", Async, CommandGroup::Tab},
    {"focus_tab", Async, CommandGroup::Tab},
    {"eval_in_tab", Async, CommandGroup::Tab},
    {"eval_in_tab_with_result", Async, CommandGroup::Tab},
    {"capture_tab_state", Async, CommandGroup::Tab},
    {"restore_tab_state", Async, CommandGroup::Tab},
    {"engine_paint", Async, CommandGroup::Engine},
    {"engine_paint_url", Async, CommandGroup::Engine},
    {"fetch_feed", Async, CommandGroup::Service},
    {"fetch_feeds", Async, CommandGroup::Service},
    {"check_browser_update", Async, CommandGroup::Service},
    {"report_browser_stats", Async, CommandGroup::Service},
    {"shields_refresh", Async, CommandGroup::Service},
    {"tab_memory", Async, CommandGroup::Service},
    {"memory_stats", Async, CommandGroup::Service},
    {"capsule_capture", Async, CommandGroup::Capsule},
    {"capsule_replay_file", Async, CommandGroup::Capsule},
    {"capsule_save", Async, CommandGroup::Capsule},
    {"engine_session_load", Async, CommandGroup::Engine},
    {"engine_session_load_url", Async, CommandGroup::Engine},
    {"engine_session_click", Async, CommandGroup::Engine},
    {"engine_session_hover", Async, CommandGroup::Engine},
    {"engine_session_select", Async, CommandGroup::Engine},
    {"engine_session_input", Async, CommandGroup::Engine},
    {"engine_session_key", Async, CommandGroup::Engine},
    {"engine_session_scroll", Async, CommandGroup::Engine},
    {"engine_session_resize", Async, CommandGroup::Engine},
    {"engine_session_tick", Async, CommandGroup::Engine},
    {"engine_session_pump", Async, CommandGroup::Engine},
    {"engine_session_inspect", Async, CommandGroup::Engine},
    {"engine_session_devtools", Async, CommandGroup::Engine},
    {"engine_session_devtools_record", Async, CommandGroup::Engine},
    {"engine_session_console_eval", Async, CommandGroup::Engine},
    {"engine_session_debugger_state", Async, CommandGroup::Engine},
    {"engine_session_debugger_sources", Async, CommandGroup::Engine},
    {"engine_session_debugger_control", Async, CommandGroup::Engine},
    {"engine_session_debugger_step", Async, CommandGroup::Engine},
    {"engine_session_debugger_step_to", Async, CommandGroup::Engine},
    {"engine_session_debugger_step_back", Async, CommandGroup::Engine},
    {"engine_session_debugger_step_state", Async, CommandGroup::Engine},
    {"engine_session_debugger_timeline", Async, CommandGroup::Engine},
};

}  // namespace

// A view of the array itself, not a copy; it stays valid as long as the program runs. The order of
// the rows matters to the fuzz driver, which skips some rows and lets the first input byte pick
// among the rest: byte 0 reaches "history_add" and byte 1 "history_mark_typed". Inserting or
// moving a row therefore changes which command a saved input exercises.
std::span<const CommandRow> command_table() { return kCommands; }

// Returns the row for exactly this name, or null when there is none, so the caller must test the
// pointer before reading the kind or group. The pointer leads into the constant table: it is never
// freed and may be kept. Names are matched as written, with no trimming or change of case, so
// "Setting_Get" finds nothing. The same spelling has to appear where a command is told apart by
// name, as route_capsule_command does with "capsule_capture".
const CommandRow* find_command(std::string_view name) {
  // Turns away names of impossible length without comparing any row. The bounds must enclose every
  // name in the table: the shortest now is "stop_tab" with 8 characters, the longest
  // "engine_session_debugger_step_state" with 34. A new row outside the bounds would still show up
  // in command_table() but never be found here, so the constants have to move with it.
  if (name.size() < kShortestCommand || name.size() > kLongestCommand) return nullptr;
  // Scans from the top and compares whole names, so "setting_get" is found at the 23rd row while
  // "setting_gets" runs through the table to its end. If a name stood in two rows the first would
  // win and the second never be reached.
  const auto* row = std::ranges::find(kCommands, name, &CommandRow::name);
  // On a plain array the search yields a pointer, with one past the last row meaning not found;
  // that must become null, since it points at no row.
  return row == std::end(kCommands) ? nullptr : row;
}

}  // namespace app
