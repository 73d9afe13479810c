#pragma once
// The version check against the maker's service.
#include <string>

#include "base/json.h"
#include "base/result.h"
#include "host/http_client.h"

namespace updates {

struct BrowserUpdateInfo {
  std::string version;
  std::string notes;
  std::string url;
  std::string macos;
  std::string windows;

  // {"version","notes","url","macos","windows"}, all strings.
  std::string serialize() const;
};

// The lenient reading of the version document: a member that is missing or
// not a string gives empty text, `url` the download page `site` + "/browser/".
BrowserUpdateInfo update_info_from(const base::JsonValue& document, const std::string& site);

// GET `site` + "/api/browser/version/"; the client's text or the JSON
// reader's text on failure. The body is read as UTF-8 with U+FFFD for bad bytes.
base::Result<BrowserUpdateInfo> check_browser_update(host::HttpClient& client, const std::string& site);

}  // namespace updates
