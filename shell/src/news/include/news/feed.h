#pragma once
// The feed model the parser delivers: RSS 2.0, RSS 1.0 (RDF), Atom 1.0 and
// JSON Feed 1.1, with Media RSS objects.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace news {

struct FeedLink {
  std::string href;
  std::optional<std::string> rel;
  std::optional<std::string> media_type;
};

struct MediaItem {
  std::optional<std::string> url;
  std::optional<std::string> media_type;
};

// One media:group, or one media:content or media:thumbnail standing alone.
struct MediaObject {
  std::vector<MediaItem> contents;
  std::vector<std::string> thumbnails;  // image addresses
};

struct FeedEntry {
  std::optional<std::string> title;
  std::vector<FeedLink> links;
  std::optional<std::string> summary;
  std::optional<std::string> content_body;
  // Instants in milliseconds since 1970-01-01T00:00:00Z, offsets applied.
  std::optional<int64_t> published;
  std::optional<int64_t> updated;
  std::vector<MediaObject> media;
};

struct Feed {
  std::optional<std::string> title;
  std::vector<FeedEntry> entries;  // document order
};

// Recognises the format from the body itself. The parser reads no network
// and no file: external entities and DTDs are never loaded, and entity
// references are not expanded.
base::Result<Feed> parse_feed(std::string_view body);

// RFC 822 (as RFC 2822 reads it: optional day name and seconds, two-digit
// years, the US zone names) and RFC 3339 date-times, in ms since the epoch.
std::optional<int64_t> parse_rfc822_date(std::string_view text);
std::optional<int64_t> parse_rfc3339_date(std::string_view text);

}  // namespace news
