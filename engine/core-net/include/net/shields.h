#pragma once
// Request blocking: the OMBRIX_BLOCK_HOSTS list, checked before every request
// the network stack sends, and the request types shared with the filter engine.
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "adblock/rule.h"
#include "url/url.h"

namespace net {

// The filter engine's request types, codes 0 to 10.
using RequestType = adblock::RequestType;
using adblock::request_type_name;

// One blocked request of the current document.
struct BlockedRequest {
  std::string url;
  std::string rule;
  std::string_view type;
};

struct ShieldsCounts {
  uint64_t blocked = 0;
  uint64_t allowed = 0;
};

// The type of a fetch from its URL path's extension, else its Accept value.
RequestType guess_request_type(const url::Url& url, std::string_view accept);

// The lower-case hosts of OMBRIX_BLOCK_HOSTS (comma-separated, trimmed, leading
// dots removed), read once per process.
const std::vector<std::string>& block_hosts();

// Compiles the filter lists and installs them, switching the shields on and
// starting afresh; the filter engine's (rule_count, skipped_count).
std::pair<uint64_t, uint64_t> install_filter_engine(std::span<const std::string_view> lists);
bool shields_enabled();
void set_shields_enabled(bool on);
// While one lives, the requests this thread sends skip the filter rules (the
// OMBRIX_BLOCK_HOSTS list still applies); every other thread's requests are
// checked as before. For the filter lists' own downloads.
class ShieldsExemptScope {
 public:
  ShieldsExemptScope();
  ~ShieldsExemptScope();
  ShieldsExemptScope(const ShieldsExemptScope&) = delete;
  ShieldsExemptScope& operator=(const ShieldsExemptScope&) = delete;
};
// A new top-level document: empty log, counters at 0, a fresh uncloak budget.
void shields_set_document(const url::Url& url);

// Nothing when the request may go; else the reason: "$OMBRIX_BLOCK_HOSTS", the
// blocking rule's text, or that text + " (via CNAME " + name + ")".
std::optional<std::string> shields_check(const url::Url& url, RequestType type);

ShieldsCounts shields_counts();
std::vector<BlockedRequest> shields_recent_blocks();

}  // namespace net
