#pragma once
// The feed reader's commands: one feed downloaded and turned into display
// items, or several merged newest first. Nothing is cached or stored.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/http_client.h"
#include "news/feed.h"

namespace news {

inline constexpr size_t kFeedEntryLimit = 30;

struct FeedItem {
  std::string title;
  std::string url;
  std::string summary;
  std::string source;
  std::optional<int64_t> published;
  std::optional<std::string> image;

  // {"title","url","summary","source","published","image"}, every member present.
  std::string serialize() const;
};

struct FeedFetchResult {
  std::string source;
  std::vector<FeedItem> items;
  std::optional<std::string> error;

  // {"source","items","error"}.
  std::string serialize() const;
};

std::string serialize_items(const std::vector<FeedItem>& items);

// The name a feed goes by when it has no title: the text after the first
// "://" up to the next "/" (or up to a further "://"), or the whole text.
std::string fallback_source(std::string_view url);

// Downloads and parses one feed: its first 30 entries as items, or the
// fallback name and "fetch failed: ", "read failed: " or "parse failed: "
// and the reason.
FeedFetchResult fetch_one(host::HttpClient& client, std::string_view url);
// The same after the body has arrived.
FeedFetchResult read_feed_body(std::string_view url, std::string_view body);

std::optional<FeedItem> entry_to_item(const FeedEntry& entry, const std::string& source);
std::optional<std::string> entry_image(const FeedEntry& entry);

// Every feed fetched at the same time (`profile` for each request), their
// items merged in list order and sorted newest first, undated as time 0.
std::vector<FeedItem> fetch_feeds(const host::HttpProfile& profile, const std::vector<std::string>& urls);
void sort_newest_first(std::vector<FeedItem>& items);

// The request profile of the shell's services: its user agent, 12 s, 10 redirects.
host::HttpProfile service_profile();

}  // namespace news
