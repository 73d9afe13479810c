#pragma once
// The usage report the chrome sends to the maker's service.
#include <string>

#include "base/json.h"
#include "base/result.h"
#include "host/http_client.h"

namespace news {

// The value as compact JSON with every object's members in ascending byte
// order of their names (equal names keep their order).
std::string write_sorted_json(const base::JsonValue& value);

// POSTs the payload to `site` + "/api/browser/track/" as application/json;
// the response is dropped unread, whatever its status. The error is the
// client's text when the request could not be sent.
base::Result<void> report_browser_stats(host::HttpClient& client, const std::string& site,
                                        const base::JsonValue& payload);

}  // namespace news
