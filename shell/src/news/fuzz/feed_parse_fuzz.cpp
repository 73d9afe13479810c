// Any bytes either fail to parse or give a feed whose items keep the reader's
// bounds: at most 30, each with a title and an excerpt of at most 280 scalar values.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/utf8.h"
#include "news/feed_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto result = news::read_feed_body("https://fuzz.test/feed",
                                           std::string_view(reinterpret_cast<const char*>(data), size));
  if (result.items.size() > news::kFeedEntryLimit) std::abort();
  if (result.error && !result.items.empty()) std::abort();
  for (const news::FeedItem& item : result.items) {
    if (item.title.empty() || base::utf8_length(item.summary) > 280) std::abort();
    if (item.source != result.source) std::abort();
  }
  return 0;
}
