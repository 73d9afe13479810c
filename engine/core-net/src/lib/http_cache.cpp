// The HTTP cache's decisions (RFC 9111 §5.2.2 directives, a subset): which
// responses are kept, and for how long they are fresh.
#include "net/http_cache.h"

#include "base/ascii.h"
#include "base/split.h"
#include "lib/http_number.h"

namespace net {
namespace {

// The first "max-age=N" piece whose N reads as an unsigned decimal number.
std::optional<uint64_t> cache_max_age(std::string_view directives) {
  // The caller passes lower-cased text, so the exact prefix test is enough. "max-age=x, max-age=5"
  // gives 5, as the unreadable piece is passed over.
  for (std::string_view piece : base::split_trimmed(directives, ',')) {
    if (!piece.starts_with("max-age=")) continue;
    if (auto seconds = parse_http_unsigned(base::trim_ascii_space(piece.substr(8)))) return seconds;
  }
  return std::nullopt;
}

// An entry without a lifetime is never fresh. The limit is inclusive: with max-age=60 the entry is
// still fresh at exactly 60 seconds.
bool is_fresh(const CacheEntry& entry, WallClock::time_point now) {
  if (!entry.lifetime) return false;
  if (now <= entry.stored_at) return true;  // the clock went back
  const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(now - entry.stored_at).count();
  constexpr uint64_t kNanosPerSecond = 1'000'000'000;
  // Keeps the multiplication below from overflowing. Lifetimes from 9223372036 seconds, about 292
  // years, count as always fresh.
  if (*entry.lifetime >= static_cast<uint64_t>(INT64_MAX) / kNanosPerSecond) return true;
  return static_cast<uint64_t>(elapsed) <= *entry.lifetime * kNanosPerSecond;
}

}  // namespace

std::optional<FetchResponse> HttpCache::lookup_fresh(std::string_view key, WallClock::time_point now) const {
  const auto it = entries_.find(key);
  if (it == entries_.end() || !is_fresh(it->second, now)) return std::nullopt;
  return it->second.response;
}

// Serves stale entries too, as these are the ones to revalidate. Both values are empty for an
// unknown key, which makes the next request unconditional.
std::pair<std::optional<std::string>, std::optional<std::string>> HttpCache::validators(std::string_view key) const {
  const auto it = entries_.find(key);
  if (it == entries_.end()) return {};
  return {it->second.etag, it->second.last_modified};
}

// Called after a 304. Only the storage time moves; body, headers, validators and lifetime stay
// those of the stored response.
std::optional<FetchResponse> HttpCache::refresh(std::string_view key, WallClock::time_point now) {
  const auto it = entries_.find(key);
  if (it == entries_.end()) return std::nullopt;
  it->second.stored_at = now;
  return it->second.response;
}

void HttpCache::store(std::string_view key, const FetchResponse& response, WallClock::time_point now) {
  const auto existing = entries_.find(key);
  auto remove = [&] {
    if (existing != entries_.end()) entries_.erase(existing);
  };
  // Any other status also drops the older entry under this key.
  if (response.status != 200) return remove();
  const std::string directives = base::to_ascii_lower(response.header("cache-control").value_or(""));
  if (directives.find("no-store") != std::string::npos || directives.find("private") != std::string::npos) {
    return remove();
  }
  CacheEntry entry{response, {}, {}, {}, now};
  // Such a response is still kept, but without a lifetime, so lookup_fresh passes over it and its
  // validators go out with the next request.
  if (directives.find("no-cache") == std::string::npos && directives.find("must-revalidate") == std::string::npos) {
    entry.lifetime = cache_max_age(directives);
  }
  if (auto etag = response.header("etag")) entry.etag = std::string(*etag);
  if (auto modified = response.header("last-modified")) entry.last_modified = std::string(*modified);
  if (existing != entries_.end()) existing->second = std::move(entry);
  else entries_.emplace(std::string(key), std::move(entry));
}

}  // namespace net
