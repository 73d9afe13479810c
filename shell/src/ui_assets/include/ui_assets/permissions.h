#pragma once
// The permission table of the framework and plugin commands ("plugin:"
// keys): which of them the chrome views may run, and the opener's scopes.
// The shell's own commands are not in it.
#include <span>
#include <string>
#include <string_view>

namespace ui_assets {

// Who invokes: the window and web view labels, and whether the calling
// document is the application's own embedded content.
struct Caller {
  std::string_view window;
  std::string_view webview;
  bool local = true;
};

// Every allowed key, in the table's order.
std::span<const std::string_view> allowed_plugin_commands();

// Whether `key` ("plugin:window|minimize") may run for `caller`: the key is
// in the table and the caller is local content of a browser window ("main",
// "win-*") in a chrome view ("chrome", "chrome-*").
bool plugin_command_allowed(std::string_view key, const Caller& caller);

// "Command KEY not allowed by ACL".
std::string acl_refusal(std::string_view key);

// The opener's global scope: "mailto:*", "tel:*", "http://*", "https://*".
bool opener_url_in_scope(std::string_view url);

// A label pattern with "*" for any run of characters.
bool label_matches(std::string_view pattern, std::string_view label);

}  // namespace ui_assets
