#pragma once
// The one fetch of one sub-resource: data: URLs are decoded in place, file:
// URLs are read only for HTML given by the caller without network access.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "url/url.h"

namespace shot {

// The body bytes, or none. data: URLs decode without a request; "file://"
// reads the local file named by the rest of the text (not percent-decoded)
// only when `local_files` is set; every other URL gives none here (the
// overload with a cookie jar and an HTTP cache in shot/fetch_all.h fetches it).
std::optional<std::vector<uint8_t>> fetch_image(const url::Url& url, const std::optional<std::string>& referrer,
                                                bool local_files);

// The bytes of a serialised data: URL (RFC 2397), or none: without a comma;
// lenient Base64 when the part before the comma has ";base64", else
// percent-decoding.
std::optional<std::vector<uint8_t>> decode_data_url(std::string_view text);

}  // namespace shot
