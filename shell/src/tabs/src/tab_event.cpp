/*
 * Serialises tab events to JSON and delivers them to the chrome's web views. TabEvent::serialize
 * chooses the record by the type the variant holds, and emit_tab_event sends that one payload to
 * the chrome views of all windows. The same walk over windows and views serves tab_webview, which
 * looks a tab up by its id.
 */
#include "tabs/tab_event.h"

#include "base/env.h"
#include "shell/json_record.h"
#include "shell/log.h"

namespace tabs {

namespace {

// Puts the call operators of several lambdas into one overload set, so std::visit picks the
// handler by the event's type. An event type that no handler accepts fails to compile.
template <class... F>
struct Overload : F... {
  using F::operator()...;
};
// Lets Overload{...} deduce its bases from the lambdas, whose types cannot be written out.
template <class... F>
Overload(F...) -> Overload<F...>;

// Returned unfinished, so a caller can append fields, as the download events do with path, before
// calling finish().
shell::JsonRecord tab_url(std::string_view kind, const std::string& tab_id, const std::string& url) {
  shell::JsonRecord r;
  r.string("kind", kind).string("tabId", tab_id).string("url", url);
  return r;
}

// Every web view of the application, window by window.
template <class Visit>
void each_webview(const host::Platform& app, Visit visit) {
  // A false from visit returns from the function and so ends both loops, not just the inner one.
  for (const std::string& window : app.window_labels())
    for (const std::string& label : app.webview_labels(window))
      if (!visit(label)) return;
}

bool is_chrome_view(std::string_view label) { return label.size() >= 6 && label.starts_with("chrome"); }

}  // namespace

std::string TabEvent::serialize() const {
  return std::visit(
      Overload{
          [](const TitleChanged& e) {
            return shell::JsonRecord().string("kind", "titleChanged").string("tabId", e.tab_id).string("title", e.title).finish();
          },
          [](const UrlChanged& e) { return tab_url("urlChanged", e.tab_id, e.url).finish(); },
          [](const LoadStarted& e) { return tab_url("loadStarted", e.tab_id, e.url).finish(); },
          [](const LoadFinished& e) { return tab_url("loadFinished", e.tab_id, e.url).finish(); },
          [](const FaviconChanged& e) {
            return shell::JsonRecord()
                .string("kind", "faviconChanged")
                .string("tabId", e.tab_id)
                .string("favicon", e.favicon)
                .finish();
          },
          [](const NewWindowRequested& e) {
            return shell::JsonRecord()
                .string("kind", "newWindowRequested")
                .string("openerTabId", e.opener_tab_id)
                .string("url", e.url)
                .finish();
          },
          [](const HttpsUpgrade& e) { return tab_url("httpsUpgrade", e.tab_id, e.url).finish(); },
          [](const DownloadRequested& e) {
            return tab_url("downloadRequested", e.tab_id, e.url).string("path", e.path).finish();
          },
          [](const DownloadFinished& e) {
            // A missing path is written as null here, whereas downloadRequested marks it with an
            // empty string.
            return tab_url("downloadFinished", e.tab_id, e.url)
                .optional_string("path", e.path)
                .boolean("success", e.success)
                .finish();
          },
      },
      event);
}

void emit_tab_event(host::Platform& app, TabEvent event) {
  const std::string payload = event.serialize();
  // OMBRIX_LOG_TAB_EVENTS writes every event to the log, for tests that watch
  // a tab from outside; off by default, as the events carry the tabs' addresses.
  if (base::env_flag("OMBRIX_LOG_TAB_EVENTS")) shell::log(shell::LogLevel::Debug, kTabsLogTarget, "tab event " + payload);
  // The labels are collected first, so the walk over the host's windows is over before emit_to
  // runs.
  std::vector<std::string> chrome_views;
  each_webview(app, [&](const std::string& label) {
    if (is_chrome_view(label)) chrome_views.push_back(label);
    return true;
  });
  for (const std::string& label : chrome_views) {
    // A failed send is logged and the loop goes on, so one view cannot keep the event from the
    // others.
    auto sent = app.emit_to(label, kTabEventName, payload);
    if (!sent) shell::log_warn(kTabsLogTarget, "failed to emit tab event: " + sent.error());
  }
}

// A tab's id is its view's label. The is_tab_view test keeps the chrome's own label from being
// found as a tab; without a match the result is nullopt.
std::optional<std::string> tab_webview(const host::Platform& app, std::string_view id) {
  std::optional<std::string> found;
  each_webview(app, [&](const std::string& label) {
    if (label != id || !app.is_tab_view(label)) return true;
    found = label;
    return false;
  });
  return found;
}

}  // namespace tabs
