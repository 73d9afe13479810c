/*
 * Posts a payload as JSON whose object members are sorted by name at every level, so equal data
 * gives equal text whatever order its members arrived in.
 */
#include "news/usage_report.h"

#include <algorithm>

namespace news {

namespace {

// Depth is bounded by the reader that built the value (base::kJsonMaxDepth).
void sort_members(base::JsonValue& v) {
  if (v.is_object()) {
    // A stable sort keeps members with the same name in their given order.
    std::stable_sort(v.object.begin(), v.object.end(),
                     [](const base::JsonMember& a, const base::JsonMember& b) { return a.first < b.first; });
    for (base::JsonMember& m : v.object) sort_members(m.second);
  } else if (v.is_array()) {
    for (base::JsonValue& e : v.array) sort_members(e);
  }
}

}  // namespace

std::string write_sorted_json(const base::JsonValue& value) {
  base::JsonValue copy = value;
  sort_members(copy);
  return base::write_json(copy);
}

base::Result<void> report_browser_stats(host::HttpClient& client, const std::string& site,
                                        const base::JsonValue& payload) {
  host::HttpRequest request{"POST", site + "/api/browser/track/", {{"content-type", "application/json"}},
                            write_sorted_json(payload)};
  auto response = client.send(request);
  // Only a failed send is an error; the response status is not examined, so a 500 still returns
  // success.
  if (!response) return base::fail(response.error().text);
  return {};
}

}  // namespace news
