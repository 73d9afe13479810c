#pragma once
// Request blocking: the OMBRIX_BLOCK_HOSTS list, checked before every request
// the network stack sends, and the request types shared with the filter engine.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "url/url.h"

namespace net {

enum class RequestType : uint8_t {
  kScript = 0, kImage = 1, kStylesheet = 2, kXhr = 3, kSubdocument = 4, kFont = 5,
  kMedia = 6, kWebsocket = 7, kPing = 8, kDocument = 9, kOther = 10,
};

// "script", "image", ... "other".
std::string_view request_type_name(RequestType type);

// The type of a fetch from its URL path's extension, else its Accept value.
RequestType guess_request_type(const url::Url& url, std::string_view accept);

// The lower-case hosts of OMBRIX_BLOCK_HOSTS (comma-separated, trimmed, leading
// dots removed), read once per process.
const std::vector<std::string>& block_hosts();

// Nothing when the request may go; else the reason: "$OMBRIX_BLOCK_HOSTS" for
// a host in the list or below one. No filter engine is installed, so nothing
// else blocks.
std::optional<std::string> shields_check(const url::Url& url, RequestType type);

}  // namespace net
