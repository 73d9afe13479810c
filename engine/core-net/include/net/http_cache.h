#pragma once
// A private in-memory HTTP cache owned by one caller: 200 GET responses under
// their URL text, fresh for Cache-Control max-age, otherwise answered by a
// conditional request with the stored ETag and Last-Modified.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "base/hash.h"
#include "net/fetch.h"

namespace net {

using WallClock = std::chrono::system_clock;

struct CacheEntry {
  FetchResponse response;
  std::optional<std::string> etag;
  std::optional<std::string> last_modified;
  std::optional<uint64_t> lifetime;  // seconds; absent: never fresh
  WallClock::time_point stored_at;
};

class HttpCache {
 public:
  // A copy of the stored response when it is fresh at `now`.
  std::optional<FetchResponse> lookup_fresh(std::string_view key, WallClock::time_point now) const;
  // The entry's ETag and Last-Modified, fresh or not.
  std::pair<std::optional<std::string>, std::optional<std::string>> validators(std::string_view key) const;
  // For a 304: restarts the entry's lifetime and returns its response.
  std::optional<FetchResponse> refresh(std::string_view key, WallClock::time_point now);
  // Stores, replaces or removes the entry according to the response.
  void store(std::string_view key, const FetchResponse& response, WallClock::time_point now);

  size_t size() const { return entries_.size(); }

 private:
  std::unordered_map<std::string, CacheEntry, base::RandomHash, base::StringEq> entries_;
};

}  // namespace net
