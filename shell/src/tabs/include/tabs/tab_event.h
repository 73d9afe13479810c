#pragma once
// What happens in a tab, reported to the chrome views as "tab-event", and
// the lookup of a tab's web view by its id.
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "host/platform.h"

namespace tabs {

inline constexpr std::string_view kTabEventName = "tab-event";
inline constexpr std::string_view kTabsLogTarget = "browser_lib::tabs";

struct TitleChanged {
  std::string tab_id, title;
};
struct UrlChanged {
  std::string tab_id, url;
};
struct LoadStarted {
  std::string tab_id, url;
};
struct LoadFinished {
  std::string tab_id, url;
};
struct FaviconChanged {
  std::string tab_id, favicon;
};
struct NewWindowRequested {
  std::string opener_tab_id, url;
};
struct HttpsUpgrade {
  std::string tab_id, url;
};
struct DownloadRequested {
  std::string tab_id, url, path;
};
struct DownloadFinished {
  std::string tab_id, url;
  std::optional<std::string> path;  // null when nothing was saved
  bool success = false;
};

struct TabEvent {
  std::variant<TitleChanged, UrlChanged, LoadStarted, LoadFinished, FaviconChanged, NewWindowRequested, HttpsUpgrade,
               DownloadRequested, DownloadFinished>
      event;
  // {"kind":…} followed by the kind's fields in their order.
  std::string serialize() const;
};

// Sends the event to every chrome view (label "chrome" or "chrome-…"); a
// failed emit is logged and the others still get it.
void emit_tab_event(host::Platform& app, TabEvent event);

// The tab view (made by the tab commands) labelled exactly `id` (case counts)
// in any window, by its label; chrome and other shell views are never found.
std::optional<std::string> tab_webview(const host::Platform& app, std::string_view id);

}  // namespace tabs
