/*
 * Turns feed addresses into display items. fetch_feeds shares the addresses among worker threads;
 * each runs fetch_one, which downloads a body and passes it to read_feed_body, where parse_feed
 * builds the model and entry_to_item reduces each entry to a title, address, excerpt, date and
 * image. A failure becomes a result with an error text and no items, so one bad feed does not stop
 * the others. The workers share only a counter and a presized result list, and merging and sorting
 * wait until they have all finished.
 */
#include "news/feed_reader.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "base/ascii.h"
#include "news/plain_text_excerpt.h"
#include "shell/json_record.h"
#include "shell/service_site.h"

namespace news {

namespace {

// At most this many downloads of one fetch_feeds run at once.
constexpr size_t kParallelFetches = 16;

// The first http(s) address of an img tag's src (or …src) attribute.
std::optional<std::string> markup_image(std::string_view markup) {
  // Tags are searched in the lowered copy, but the address is cut from markup to keep its case.
  // Offsets are shared between the two, so lowering must not change the length.
  const std::string lower = base::to_ascii_lower(markup);
  size_t pos = 0;
  while (true) {
    const size_t tag = lower.find("<img", pos);
    if (tag == std::string::npos) return std::nullopt;
    size_t end = lower.find('>', tag);
    if (end == std::string::npos) end = lower.size();
    // Set before any continue, so each pass starts beyond the current tag and the loop ends.
    pos = end;
    const std::string_view tag_text = std::string_view(lower).substr(tag, end - tag);
    const size_t src = tag_text.find("src=");
    if (src == std::string::npos) continue;
    size_t v = tag + src + 4;
    std::string_view value;
    if (v < end && (markup[v] == '"' || markup[v] == '\'')) {
      // The closing quote must come before the end of the tag; otherwise the tag is skipped.
      const size_t close = markup.substr(0, end).find(markup[v], v + 1);
      if (close == std::string::npos) continue;
      value = markup.substr(v + 1, close - v - 1);
    } else {
      size_t stop = v;
      while (stop < end && markup[stop] != ' ' && markup[stop] != '>') ++stop;
      value = markup.substr(v, stop - v);
    }
    // Relative and data: addresses are passed over, and the search goes on with the next img.
    if (value.size() < 4 || !value.starts_with("http")) continue;
    return std::string(value);
  }
}

}  // namespace

std::string FeedItem::serialize() const {
  return shell::JsonRecord()
      .string("title", title)
      .string("url", url)
      .string("summary", summary)
      .string("source", source)
      .optional_i64("published", published)
      .optional_string("image", image)
      .finish();
}

std::string serialize_items(const std::vector<FeedItem>& items) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += ',';
    out += items[i].serialize();
  }
  return out + "]";
}

std::string FeedFetchResult::serialize() const {
  return shell::JsonRecord()
      .string("source", source)
      .raw("items", serialize_items(items))
      .optional_string("error", error)
      .finish();
}

std::string fallback_source(std::string_view url) {
  const size_t sep = url.find("://");
  if (sep == std::string_view::npos) return std::string(url);
  std::string_view piece = url.substr(sep + 3);
  piece = piece.substr(0, std::min(piece.find("://"), piece.find('/')));
  return std::string(piece);
}

std::optional<std::string> entry_image(const FeedEntry& entry) {
  for (const MediaObject& object : entry.media) {
    for (const MediaItem& item : object.contents) {
      // Contents are tried before thumbnails, object by object. For a group holding a video/mp4
      // content and a thumbnail, the content does not qualify and the thumbnail is returned.
      const bool qualifies = !item.media_type || item.media_type->starts_with("image");
      if (qualifies && item.url) return item.url;
    }
    if (!object.thumbnails.empty()) return object.thumbnails.front();
  }
  for (const FeedLink& link : entry.links)
    if (link.rel == "enclosure" && link.media_type && link.media_type->starts_with("image/")) return link.href;
  if (entry.content_body) return markup_image(*entry.content_body);
  if (entry.summary) return markup_image(*entry.summary);
  return std::nullopt;
}

std::optional<FeedItem> entry_to_item(const FeedEntry& entry, const std::string& source) {
  // An entry without a link or a title cannot be shown; read_feed_body leaves it out.
  if (entry.links.empty() || !entry.title || entry.title->empty()) return std::nullopt;
  FeedItem item;
  item.title = *entry.title;
  item.url = entry.links.front().href;
  item.image = entry_image(entry);
  if (entry.summary) {
    item.summary = plain_text_excerpt(*entry.summary);
  } else if (entry.content_body) {
    item.summary = plain_text_excerpt(*entry.content_body);
  }
  item.published = entry.published ? entry.published : entry.updated;
  item.source = source;
  return item;
}

FeedFetchResult read_feed_body(std::string_view url, std::string_view body) {
  auto feed = parse_feed(body);
  if (!feed) return FeedFetchResult{fallback_source(url), {}, "parse failed: " + feed.error()};
  FeedFetchResult result;
  result.source = feed->title ? *feed->title : fallback_source(url);
  // The limit counts entries read, not items kept: if 2 of the first 30 have no title, the result
  // has 28 items.
  const size_t n = std::min(feed->entries.size(), kFeedEntryLimit);
  for (size_t i = 0; i < n; ++i)
    if (auto item = entry_to_item(feed->entries[i], result.source)) result.items.push_back(std::move(*item));
  return result;
}

FeedFetchResult fetch_one(host::HttpClient& client, std::string_view url) {
  auto response = client.send(host::HttpRequest{"GET", std::string(url), {}, {}});
  if (!response) {
    const char* stage = response.error().stage == host::HttpStage::Send ? "fetch failed: " : "read failed: ";
    return FeedFetchResult{fallback_source(url), {}, stage + response.error().text};
  }
  return read_feed_body(url, response->body);
}

void sort_newest_first(std::vector<FeedItem>& items) {
  // Being stable, the sort leaves items with equal times, and all undated ones, in the order of
  // the address list.
  std::stable_sort(items.begin(), items.end(), [](const FeedItem& a, const FeedItem& b) {
    return a.published.value_or(0) > b.published.value_or(0);
  });
}

std::vector<FeedItem> fetch_feeds(const host::HttpProfile& profile, const std::vector<std::string>& urls) {
  // One slot for each address, allocated up front: every thread writes to its own slots without a
  // lock, and the results stay in list order however the downloads finish.
  std::vector<FeedFetchResult> results(urls.size());
  std::atomic<size_t> next{0};
  auto work = [&] {
    auto client = host::make_http_client(profile);
    // The atomic increment hands each index to exactly one worker.
    for (size_t i = next++; i < urls.size(); i = next++) results[i] = fetch_one(*client, urls[i]);
  };
  {
    // Leaving this block joins the threads, so every slot is written before the merge below reads
    // it.
    std::vector<std::jthread> threads;
    const size_t n = std::min(urls.size(), kParallelFetches);
    // Starts at 1 because the calling thread works too: 40 addresses give 15 new threads plus the
    // caller, 16 in all.
    for (size_t t = 1; t < n; ++t) threads.emplace_back(work);
    if (n > 0) work();
  }
  std::vector<FeedItem> items;
  // Failed feeds have no items, so they add nothing and their error texts are dropped here.
  for (FeedFetchResult& r : results)
    for (FeedItem& item : r.items) items.push_back(std::move(item));
  sort_newest_first(items);
  return items;
}

host::HttpProfile service_profile() {
  host::HttpProfile p;
  // Only the user agent is set; the rest stays as a new HttpProfile has it.
  p.user_agent = shell::service_user_agent();
  return p;
}

}  // namespace news
