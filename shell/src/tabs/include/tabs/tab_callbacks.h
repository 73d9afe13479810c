#pragma once
// What a tab's web view reports, turned into tab events for the chrome views;
// the https-only rule, the favicon walk and where downloads are saved.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "host/platform.h"
#include "tabs/privacy.h"

namespace tabs {

void on_tab_title_changed(host::Platform& app, const std::string& tab_id, std::string_view title);

// The https-only rule: with `https_only` on, a URL of scheme "http" whose host
// is not a local one ("localhost", "127.0.0.1", "*.localhost", "*.onion") is
// refused.
bool https_only_refuses(bool https_only, std::string_view url);

// "urlChanged" for the tab's new address, except for one the https-only rule
// refuses: that document never loads in the tab, and its refusal reports it.
void on_tab_url_changed(host::Platform& app, const std::string& tab_id, bool https_only, std::string_view url);

// A top-level navigation refused by the https-only rule: "httpsUpgrade".
void on_tab_https_refused(host::Platform& app, const std::string& tab_id, std::string_view url);

// "loadStarted", or "loadFinished" followed by the favicon probe.
void on_tab_page_load(host::Platform& app, const std::string& tab_id, std::string_view url, bool finished);

// The probe's answer as JSON: a non-empty string becomes "faviconChanged".
void on_favicon_result(host::Platform& app, const std::string& tab_id, const base::Result<std::string>& result);

// The script run in the page when it has loaded: the first icon link that is
// not an Apple touch icon, else the last icon-like one, else /favicon.ico.
extern const std::string_view kFaviconProbeScript;

void on_tab_new_window(host::Platform& app, const std::string& tab_id, std::string_view url);

// Names the file and reserves it in `downloads_dir`; reports
// "downloadRequested". Answers the reserved path, or empty when the folder is
// unknown or nothing could be reserved (the runtime then keeps its own).
std::string on_tab_download_requested(host::Platform& app, const std::string& tab_id, std::string_view url,
                                      std::string_view suggested_name, std::string_view downloads_dir);
void on_tab_download_finished(host::Platform& app, const std::string& tab_id, std::string_view url,
                              const std::optional<std::string>& path, bool success);

// Counts a tracker request the filter answered empty.
void on_tab_web_resource_request(std::string_view url);

// A file name from a server or URL made safe: "/", NUL and other control
// characters removed, cut to 255 bytes at a UTF-8 boundary; nothing for an
// empty result, "." or "..".
std::optional<std::string> clean_download_name(std::string_view name);

// The file name for a download: the suggested name, else the URL's last path
// segment, else "download"; each cleaned.
std::string download_file_name(std::string_view url, std::string_view suggested_name);

// Creates the first free file of "name", "stem (1).ext", "stem (2).ext", …
// in `dir` with O_CREAT|O_EXCL|O_NOFOLLOW, so nothing already there is
// overwritten or followed; answers its path.
base::Result<std::string> reserve_download_path(std::string_view dir, std::string_view name);

// The observer a tab view is created with: it owns the application handle,
// the tab's id and the shell's copy of its privacy settings, which decides
// permission requests; the https-only rule keeps its creation value.
class TabCallbacks final : public host::TabObserver {
 public:
  TabCallbacks(host::Platform& app, std::string tab_id, PrivacyConfig privacy)
      : app_(app), tab_id_(std::move(tab_id)), https_only_(privacy.https_only), privacy_(std::move(privacy)) {}

  const PrivacyConfig& privacy() const { return privacy_; }
  void set_privacy(PrivacyConfig privacy) { privacy_ = std::move(privacy); }

  void title_changed(std::string_view title) override;
  void url_changed(std::string_view url) override;
  bool https_only_refuses(std::string_view url) override;
  void https_refused(std::string_view url) override;
  void load_changed(std::string_view url, bool finished) override;
  void new_window(std::string_view url) override;
  std::string download_requested(std::string_view url, std::string_view suggested_name,
                                 std::string_view downloads_dir) override;
  void download_finished(std::string_view url, const std::optional<std::string>& path, bool success) override;
  void tracker_blocked(std::string_view url) override;
  bool permission_blocked(std::string_view origin, std::string_view key) override;

 private:
  host::Platform& app_;
  std::string tab_id_;
  const bool https_only_;  // the creation value, for the tab's whole life
  PrivacyConfig privacy_;
};

}  // namespace tabs
