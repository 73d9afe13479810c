// Memory search over a store: candidates, facts, filters and the cut.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "memory_search/memory_search.h"
#include "storage/highlights.h"
#include "storage/page_text.h"
#include "storage/storage.h"

namespace {

constexpr int64_t kMemoryT0 = 1'700'000'000'000;

// Five pages containing "lighthouse", read one second apart on a clock the test moves by hand: a
// at kMemoryT0 + 1000 up to other.test at + 5000. A last step to + 6000 leaves each page with a
// positive age when a search runs.
struct MemoryStore {
  std::shared_ptr<int64_t> now = std::make_shared<int64_t>(kMemoryT0);
  std::unique_ptr<storage::Storage> db;
  MemoryStore() {
    // The lambda holds its own reference to the shared clock value, so later changes through now
    // reach the opened store.
    auto s = storage::Storage::open_unkeyed(":memory:", [n = now] { return *n; });
    EXPECT_TRUE(s) << s.error();
    db = std::move(*s);
    read("https://www.example.com/a", "A", "lighthouse keepers");
    read("https://example.com:8080/b", "B", "the lighthouse");
    read("https://news.example.com/c", "C", "lighthouse news");
    read("file:///home/u/notes.html", "N", "lighthouse notes");
    read("https://other.test/", "O", "a lighthouse far away");
    // This URL has no page text and so never becomes a hit. Its 30 visits count only towards the
    // host example.com, out of 40 in all.
    meta("https://example.com/elsewhere", 30, 0, "e.ico");
    meta("https://other.test/", 10, 2, "o.ico");
    EXPECT_TRUE(storage::highlight_save(*db, "https://other.test/", "O", "far away", "", std::nullopt));
    *now += 1000;
  }
  void read(std::string_view url, std::string_view title, std::string_view body) {
    *now += 1000;
    storage::index_page_text(*db, url, title, body);
  }
  // Takes the store's lock for itself and releases it on return. It returns void because the fatal
  // ASSERT macros need that.
  void meta(const std::string& url, int visits, int typed, const std::string& favicon) {
    auto lock = db->lock();
    auto stmt = lock.db().prepare(
        "INSERT INTO history_meta(url, title, favicon, visit_count, typed_count, last_visit) VALUES(?1, '', ?2, ?3, ?4, 0)");
    ASSERT_TRUE(stmt);
    ASSERT_TRUE(stmt->bind(1, url).bind(2, favicon).bind(3, int64_t{visits}).bind(4, int64_t{typed}).run());
  }
  std::vector<memory_search::MemoryHit> search(const memory_search::Filters& f, int64_t limit = 10,
                                               std::string_view query = "lighthouse") {
    auto hits = memory_search::memory_search(*db, query, limit, std::nullopt, f);
    EXPECT_TRUE(hits) << hits.error();
    return hits ? *hits : std::vector<memory_search::MemoryHit>{};
  }
  // Sorted by URL, so the filter tests depend on which pages are found and not on their scores.
  std::vector<std::string> urls(const memory_search::Filters& f, int64_t limit = 10) {
    std::vector<std::string> out;
    for (const auto& h : search(f, limit)) out.push_back(h.url);
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST(MemorySearch, FactsOfEachHit) {
  MemoryStore s;
  auto hits = s.search({});
  ASSERT_EQ(hits.size(), 5u);
  for (const auto& h : hits) {
    if (h.url == "https://www.example.com/a") {
      // No summary row and no highlight: engagement 0, favicon null, affinity from its host's other URL.
      EXPECT_EQ(h.dims.engagement, 0.0f);
      EXPECT_EQ(h.favicon, std::nullopt);
      EXPECT_EQ(h.host, "example.com");
      EXPECT_FLOAT_EQ(h.dims.affinity, std::sqrt(30.0f / 40.0f));
    }
    if (h.url == "https://other.test/") {
      EXPECT_EQ(h.favicon, std::optional<std::string>("o.ico"));
      // 10 visits give 10 / (10 + 4), 2 typed visits give 2 / (2 + 2), and the one highlight gives
      // 1 / (1 + 2).
      EXPECT_FLOAT_EQ(h.dims.engagement, 0.45f * 10 / 14 + 0.3f * 0.5f + 0.25f / 3);
      EXPECT_FLOAT_EQ(h.dims.affinity, 0.5f);
    }
    if (h.url.starts_with("file:")) {
      EXPECT_EQ(h.host, "");
    }
    EXPECT_GT(h.dims.relevance, 0.0f);
    // Even the newest page is a second old, which is enough to bring recency below 1 in a 32-bit
    // real.
    EXPECT_LT(h.dims.recency, 1.0f);
  }
  for (size_t i = 1; i < hits.size(); ++i) EXPECT_GE(hits[i - 1].score, hits[i].score);
  // Engagement of about 0.555 and affinity 0.5 add 0.094 + 0.04 to this page. The example.com
  // pages have no engagement and get about 0.069 from affinity.
  EXPECT_EQ(hits[0].url, "https://other.test/");
}

TEST(MemorySearch, Filters) {
  MemoryStore s;
  using F = memory_search::Filters;
  const std::vector<std::string> example{"https://example.com:8080/b", "https://www.example.com/a"};
  EXPECT_EQ(s.urls(F{.host = "EXAMPLE.com:443"}), example);
  EXPECT_EQ(s.urls(F{.host = "https://www.example.com/x"}), example);
  EXPECT_TRUE(s.urls(F{.host = "WWW.example.com"}).empty());
  // An empty filter host is not the same as none: it selects the page whose host key is empty.
  EXPECT_EQ(s.urls(F{.host = ""}), (std::vector<std::string>{"file:///home/u/notes.html"}));
  EXPECT_EQ(s.urls(F{.highlighted_only = true}), (std::vector<std::string>{"https://other.test/"}));
  EXPECT_TRUE(s.urls(F{.since = kMemoryT0 + 5000, .until = kMemoryT0 + 1000}).empty());
  // Both ends are inclusive: the two pages were read exactly at + 2000 and + 3000.
  EXPECT_EQ(s.urls(F{.since = kMemoryT0 + 2000, .until = kMemoryT0 + 3000}),
            (std::vector<std::string>{"https://example.com:8080/b", "https://news.example.com/c"}));
}

TEST(MemorySearch, LimitsAndEmptyQueries) {
  MemoryStore s;
  EXPECT_EQ(s.search({}, 2).size(), 2u);
  EXPECT_TRUE(s.search({}, 0).empty());
  EXPECT_TRUE(s.search({}, -1).empty());
  // The candidate window saturates and is then cut to 400, so a huge limit still returns the five
  // pages.
  EXPECT_EQ(s.search({}, INT64_MAX).size(), 5u);
  EXPECT_TRUE(s.search({}, 10, " .,;! ").empty());
  // A page must contain all the words of the query; one absent word leaves no hit.
  EXPECT_TRUE(s.search({}, 10, "lighthouse absentword").empty());
}

TEST(MemorySearch, SerializedHit) {
  // Floats must print in their short 32-bit form: 0.6f widened to a double would show as
  // 0.6000000238418579. A whole number keeps its ".0".
  memory_search::MemoryHit h{"u", "t", "s", std::nullopt, 5, "h", 0.6295f, {0.6f, 1, 0.35f, 0.5f}, "relevance"};
  EXPECT_EQ(h.serialize(),
            "{\"url\":\"u\",\"title\":\"t\",\"snippet\":\"s\",\"favicon\":null,\"visitedAt\":5,\"host\":\"h\","
            "\"score\":0.6295,\"dims\":{\"relevance\":0.6,\"recency\":1.0,\"engagement\":0.35,\"affinity\":0.5},"
            "\"why\":\"relevance\"}");
  // JSON has no NaN, so such a score is written as null.
  h.score = std::numeric_limits<float>::quiet_NaN();
  EXPECT_NE(h.serialize().find("\"score\":null"), std::string::npos);
}

}  // namespace
