/*
 * Turns what happens in a tab's web view into tab events for the chrome. The TabCallbacks methods
 * forward to free functions, adding the host, tab id, https-only flag and privacy settings the
 * object holds, so the same functions can be called without an object. Most of them copy their
 * arguments into a TabEvent and pass it to emit_tab_event. A finished load also starts a favicon
 * probe, whose answer arrives later through on_favicon_result.
 */
#include "tabs/tab_callbacks.h"

#include "base/json.h"
#include "shell/log.h"
#include "tabs/tab_event.h"
#include "url/url.h"

namespace tabs {

namespace {

// Hosts a plain-http navigation may still reach under the https-only rule.
bool is_local_host(std::string_view host) {
  // The leading dots keep the suffix match on whole labels: app.localhost passes, notlocalhost
  // does not.
  return host == "localhost" || host == "127.0.0.1" || host.ends_with(".localhost") || host.ends_with(".onion");
}

// Refused under https-only: scheme exactly "http" and a host outside the local ones.
bool needs_upgrade(std::string_view url) {
  auto parsed = url::parse(url);
  // An address that does not parse is let through, as is one with another scheme, so about:blank
  // and ftp addresses are not refused.
  if (!parsed || parsed->scheme != "http") return false;
  if (!parsed->host) return true;
  return !is_local_host(parsed->host_str());
}

}  // namespace

// An apple-touch-icon is only a fallback: the loop goes on past it and stops at the first link
// whose rel contains icon but not apple. Without such a link the last apple-touch-icon wins, and
// with no icon link at all /favicon.ico of the page's origin.
const std::string_view kFaviconProbeScript = R"JS((() => {
  let candidate = '';
  for (const link of document.querySelectorAll('link[rel]')) {
    const rel = (link.getAttribute('rel') || '').toLowerCase().trim();
    const tokens = rel.split(/\s+/);
    if (!tokens.includes('icon') && rel !== 'shortcut icon' && rel !== 'apple-touch-icon') continue;
    if (!link.href) continue;
    candidate = link.href;
    if (rel.includes('icon') && !rel.includes('apple')) break;
  }
  return candidate || new URL('/favicon.ico', location.href).href;
})())JS";

void on_tab_title_changed(host::Platform& app, const std::string& tab_id, std::string_view title) {
  emit_tab_event(app, {TitleChanged{tab_id, std::string(title)}});
}

bool https_only_refuses(bool https_only, std::string_view url) { return https_only && needs_upgrade(url); }

void on_tab_url_changed(host::Platform& app, const std::string& tab_id, bool https_only, std::string_view url) {
  // A refused address gives no urlChanged; on_tab_https_refused reports it, so one refused
  // navigation does not yield both events.
  if (https_only_refuses(https_only, url)) return;
  emit_tab_event(app, {UrlChanged{tab_id, std::string(url)}});
}

void on_tab_https_refused(host::Platform& app, const std::string& tab_id, std::string_view url) {
  shell::log(shell::LogLevel::Debug, kTabsLogTarget, "https-only refused a plain-http navigation in " + tab_id);
  emit_tab_event(app, {HttpsUpgrade{tab_id, std::string(url)}});
}

void on_tab_page_load(host::Platform& app, const std::string& tab_id, std::string_view url, bool finished) {
  if (!finished) {
    emit_tab_event(app, {LoadStarted{tab_id, std::string(url)}});
    return;
  }
  // Sent before the probe starts, so loadFinished precedes any faviconChanged. The probe's
  // callback holds app by reference, so the host must outlive a pending probe; tab_id is copied
  // into it.
  emit_tab_event(app, {LoadFinished{tab_id, std::string(url)}});
  // A probe that cannot start gives no event.
  (void)app.evaluate_script_with_result(tab_id, kFaviconProbeScript,
                                        [&app, tab_id](base::Result<std::string> r) { on_favicon_result(app, tab_id, r); });
}

// The result is JSON text, so a string arrives quoted and is parsed before use. A script error,
// malformed JSON, a value that is no string and an empty string all end here without an event.
void on_favicon_result(host::Platform& app, const std::string& tab_id, const base::Result<std::string>& result) {
  if (!result) return;
  auto value = base::parse_json(*result);
  if (!value || !value->is_string() || value->string.empty()) return;
  emit_tab_event(app, {FaviconChanged{tab_id, value->string}});
}

void on_tab_new_window(host::Platform& app, const std::string& tab_id, std::string_view url) {
  emit_tab_event(app, {NewWindowRequested{tab_id, std::string(url)}});
}

// Returns the reserved path, or an empty string when the folder is empty or the reservation fails.
// The event carries the same value, so the chrome and the caller agree on the destination.
std::string on_tab_download_requested(host::Platform& app, const std::string& tab_id, std::string_view url,
                                      std::string_view suggested_name, std::string_view downloads_dir) {
  std::string path;
  if (!downloads_dir.empty()) {
    auto reserved = reserve_download_path(downloads_dir, download_file_name(url, suggested_name));
    if (reserved) path = std::move(*reserved);
  }
  emit_tab_event(app, {DownloadRequested{tab_id, std::string(url), path}});
  return path;
}

void on_tab_download_finished(host::Platform& app, const std::string& tab_id, std::string_view url,
                              const std::optional<std::string>& path, bool success) {
  emit_tab_event(app, {DownloadFinished{tab_id, std::string(url), path, success}});
}

// The atomic increment loses no count when calls overlap; relaxed order means it orders no other
// memory.
void on_tab_web_resource_request(std::string_view) { BLOCKED_TRACKERS.fetch_add(1, std::memory_order_relaxed); }

void TabCallbacks::title_changed(std::string_view title) { on_tab_title_changed(app_, tab_id_, title); }
void TabCallbacks::url_changed(std::string_view url) { on_tab_url_changed(app_, tab_id_, https_only_, url); }
// The tabs:: prefix is needed: inside the class the bare name finds this one-argument member
// instead.
bool TabCallbacks::https_only_refuses(std::string_view url) { return tabs::https_only_refuses(https_only_, url); }
void TabCallbacks::https_refused(std::string_view url) { on_tab_https_refused(app_, tab_id_, url); }
void TabCallbacks::load_changed(std::string_view url, bool finished) {
  on_tab_page_load(app_, tab_id_, url, finished);
}
void TabCallbacks::new_window(std::string_view url) { on_tab_new_window(app_, tab_id_, url); }
std::string TabCallbacks::download_requested(std::string_view url, std::string_view suggested_name,
                                             std::string_view downloads_dir) {
  return on_tab_download_requested(app_, tab_id_, url, suggested_name, downloads_dir);
}
void TabCallbacks::download_finished(std::string_view url, const std::optional<std::string>& path, bool success) {
  on_tab_download_finished(app_, tab_id_, url, path, success);
}
void TabCallbacks::tracker_blocked(std::string_view url) {
  on_tab_web_resource_request(url);
  shell::log(shell::LogLevel::Debug, kTabsLogTarget, "tracker request blocked in " + tab_id_);
}
bool TabCallbacks::permission_blocked(std::string_view origin, std::string_view key) {
  return privacy_.blocks(origin, key);
}

}  // namespace tabs
