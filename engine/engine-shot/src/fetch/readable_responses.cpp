// The page's right to read a sub-resource back: same origin, or granted by
// the response's Access-Control-Allow-Origin.
#include "base/unicode.h"
#include "shot/fetch_all.h"

namespace shot {

void ReadableResponses::note(std::string request_url, const url::Url& response_url,
                             std::optional<std::string_view> allow_origin) {
  if (page_origin_ == "null") return;
  bool readable = response_url.origin() == page_origin_;
  if (!readable && allow_origin) {
    // One origin or "*", compared byte for byte as the CORS check does.
    const std::string_view granted = base::trim_white_space(*allow_origin);
    readable = granted == "*" || granted == page_origin_;
  }
  if (!readable) return;
  std::lock_guard guard(lock_);
  readable_.insert(std::move(request_url));
}

bool ReadableResponses::contains(const std::string& request_url) const {
  std::lock_guard guard(lock_);
  return readable_.contains(request_url);
}

}  // namespace shot
