// Rewind search over read pages and the saved highlights.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>

#include "storage/highlights.h"
#include "storage/history.h"
#include "storage/page_text.h"
#include "storage/rewind.h"
#include "storage/storage.h"

namespace {

// Starting point of the hand-driven clock, in milliseconds. Nothing is ever stamped with it by
// read(), which steps the clock first.
constexpr int64_t kRewindT0 = 1'700'000'000'000;

// An in-memory store whose clock stands still until a test moves it. The clock callback holds its
// own copy of the shared pointer, so it reads the same number that tests change through `now` and
// stays valid for as long as the store keeps the callback.
struct SearchStore {
  std::shared_ptr<int64_t> now = std::make_shared<int64_t>(kRewindT0);
  std::unique_ptr<storage::Storage> db;
  SearchStore() {
    auto s = storage::Storage::open_unkeyed(":memory:", [n = now] { return *n; });
    EXPECT_TRUE(s) << s.error();
    db = std::move(*s);
  }
  // Steps the clock one second before indexing, so each page gets a later time than the one
  // before: the first is stamped kRewindT0 + 1000, the second kRewindT0 + 2000.
  void read(std::string_view url, std::string_view title, std::string_view body) {
    *now += 1000;
    storage::index_page_text(*db, url, title, body);
  }
  // Keeps the order of the hits, so a test can check ranking by comparing whole vectors.
  std::vector<std::string> urls(std::string_view query, int64_t limit = 10) {
    auto hits = storage::rewind_search(*db, query, limit);
    EXPECT_TRUE(hits) << hits.error();
    std::vector<std::string> out;
    for (const auto& h : *hits) out.push_back(h.url);
    return out;
  }
  // A failed query gives -1, which COUNT(*) can't return, so it shows up as a mismatch instead of
  // passing for zero rows.
  int64_t count(const char* sql) {
    auto lock = db->lock();
    return lock.db().query_int64(sql).value_or(-1);
  }
};

// The test thread holds the store's lock while another thread searches. A query without words has
// to answer before it asks for the lock, or the search would still be waiting when the time runs
// out.
TEST(RewindSearch, PunctuationOnlyGivesNothingWithoutTheLock) {
  SearchStore s;
  s.read("https://a.test/", "A", "ocean fish");
  auto held = s.db->lock();
  auto pending = std::async(std::launch::async, [&] { return storage::rewind_search(*s.db, " ?!-- ", 10); });
  // The outcome is noted first, then the lock is dropped, and only then asserted. A failing ASSERT
  // returns from the test, and the future from std::async waits for its task on destruction; with
  // the lock still held, a blocked search would hang the run there.
  const bool done = pending.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  { auto release = std::move(held); }
  ASSERT_TRUE(done) << "the search waited for the lock";
  auto hits = pending.get();
  ASSERT_TRUE(hits);
  EXPECT_TRUE(hits->empty());
}

TEST(RewindSearch, EveryWordMustMatchAfterStemmingBestFirst) {
  SearchStore s;
  s.read("https://one.test/", "Dogs", "A dog runs. Another text about cats.");
  s.read("https://two.test/", "Running", "the dogs were running running running with other dogs");
  s.read("https://three.test/", "Cats", "only running here");
  {
    auto lock = s.db->lock();
    // Only two.test gets a history_meta row, so one hit carries a favicon and the other has none.
    ASSERT_TRUE(lock.db().exec("INSERT INTO history_meta(url, title, favicon, visit_count, typed_count, last_visit) "
                               "VALUES('https://two.test/', 'Two', 'icon.png', 1, 0, 1)"));
  }
  EXPECT_EQ(s.urls("Running DOG"), (std::vector<std::string>{"https://two.test/", "https://one.test/"}));
  auto hits = storage::rewind_search(*s.db, "running dog", 10);
  ASSERT_TRUE(hits);
  ASSERT_EQ(hits->size(), 2u);
  EXPECT_EQ((*hits)[0].favicon, std::optional<std::string>("icon.png"));
  EXPECT_EQ((*hits)[1].favicon, std::nullopt);
  // one.test was the first page read, one clock step after the start.
  EXPECT_EQ((*hits)[1].visited_at, kRewindT0 + 1000);
  // The marks surround the words as the page wrote them, "dog" and "runs", not the query's words
  // or their stems. A missing favicon is written as JSON null.
  EXPECT_EQ((*hits)[1].to_json(),
            "{\"url\":\"https://one.test/\",\"title\":\"Dogs\",\"snippet\":\"A \u2039dog\u203a \u2039runs\u203a. "
            "Another text about cats.\",\"favicon\":null,\"visitedAt\":1700000001000}");
}

// The word sits between 40 words on either side, so a snippet around it has to be cut at both
// ends.
TEST(RewindSearch, LimitsAndTheCutSnippet) {
  SearchStore s;
  std::string long_body;
  for (int i = 0; i < 40; ++i) long_body += "filler" + std::to_string(i) + " ";
  long_body += "needle ";
  for (int i = 0; i < 40; ++i) long_body += "tail" + std::to_string(i) + " ";
  s.read("https://a.test/", "A", long_body);
  s.read("https://b.test/", "B", "needle");
  s.read("https://c.test/", "C", "needle needle");
  // A limit of 0 gives no hits, -1 lifts the limit and returns all three pages, and 2 caps the
  // list.
  EXPECT_TRUE(s.urls("needle", 0).empty());
  EXPECT_EQ(s.urls("needle", -1).size(), 3u);
  EXPECT_EQ(s.urls("needle", 2).size(), 2u);
  auto hits = storage::rewind_search(*s.db, "needle", -1);
  ASSERT_TRUE(hits);
  for (const auto& h : *hits) {
    if (h.url != "https://a.test/") continue;
    EXPECT_NE(h.snippet.find("\u2039needle\u203a"), std::string::npos) << h.snippet;
    // rfind with position 0 tests whether the snippet starts with the ellipsis. That character
    // takes three bytes in UTF-8, so the next search starts at byte 3 to find the second one.
    EXPECT_EQ(h.snippet.rfind("\u2026", 0), 0u) << h.snippet;
    EXPECT_NE(h.snippet.find("\u2026", 3), std::string::npos) << h.snippet;
  }
}

// Deleting a page's text leaves its visit and its history_meta row in place, and deleting an
// unknown URL leaves other pages searchable.
TEST(RewindSearch, DeleteForgetsOnlyThePageText) {
  SearchStore s;
  ASSERT_TRUE(storage::history_add(*s.db, "https://a.test/", "A", std::nullopt));
  s.read("https://a.test/", "A", "harbour lights");
  storage::rewind_delete(*s.db, "https://never.test/");
  EXPECT_EQ(s.urls("harbour").size(), 1u);
  storage::rewind_delete(*s.db, "https://a.test/");
  EXPECT_TRUE(s.urls("harbour").empty());
  EXPECT_EQ(s.count("SELECT COUNT(*) FROM history"), 1);
  EXPECT_EQ(s.count("SELECT COUNT(*) FROM history_meta"), 1);
}

// Ids are 32 lower-case hex digits; upper case is refused.
bool is_highlight_id(const std::string& id) {
  if (id.size() != 32) return false;
  for (char c : id)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

TEST(Highlights, SaveKeepsOneRowPerUrlAndText) {
  SearchStore s;
  auto first = storage::highlight_save(*s.db, "https://a.test/", "A", "the tide", "ctx", std::nullopt);
  ASSERT_TRUE(first) << first.error();
  EXPECT_TRUE(is_highlight_id(*first)) << *first;
  // The text is trimmed before it is compared, so this save finds the first row. Its new title,
  // context and favicon are dropped, and the caller gets the existing id.
  auto again = storage::highlight_save(*s.db, "https://a.test/", "A2", " \n the tide\t ", "other", "f.png");
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *first);
  *s.now += 1000;
  // The same text under another URL is a highlight of its own.
  auto other = storage::highlight_save(*s.db, "https://b.test/", "B", "the tide", "ctx", std::nullopt);
  ASSERT_TRUE(other);
  EXPECT_NE(*other, *first);
  EXPECT_TRUE(is_highlight_id(*other));
  EXPECT_EQ(s.count("SELECT COUNT(*) FROM highlight_text"), 2);
  auto listed = storage::highlight_list(*s.db, std::nullopt, 10);
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->size(), 2u);
  EXPECT_EQ((*listed)[1].title, "A");  // the first save's row is kept as it was
  EXPECT_EQ((*listed)[1].context, "ctx");
}

TEST(Highlights, NothingSelected) {
  SearchStore s;
  // The last entry is a no-break space and an em space, so trimming must know Unicode white space,
  // not just ASCII.
  for (const char* empty : {"", "   ", " \n\t\r\n ", "\u00a0\u2003"}) {
    auto r = storage::highlight_save(*s.db, "https://a.test/", "A", empty, "", std::nullopt);
    ASSERT_FALSE(r) << empty;
    EXPECT_EQ(r.error(), "nothing selected");
  }
  EXPECT_EQ(s.count("SELECT COUNT(*) FROM highlight_text"), 0);
}

TEST(Highlights, LongSelectionsAreCutInCharacters) {
  SearchStore s;
  std::string selection;
  // One-byte and two-byte characters alternate, so a cut counted in bytes would land elsewhere.
  // The 5000 characters kept are 2500 of each kind: 2500 + 5000 = 7500 bytes. The context keeps
  // 1200 characters of three bytes each.
  for (int i = 0; i < 6000; ++i) selection += (i % 2) ? "\u00e9" : "x";
  std::string context;
  for (int i = 0; i < 1300; ++i) context += "\u4e2d";
  auto id = storage::highlight_save(*s.db, "https://a.test/", "A", selection, context, std::nullopt);
  ASSERT_TRUE(id);
  auto listed = storage::highlight_list(*s.db, std::nullopt, 1);
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->size(), 1u);
  EXPECT_EQ((*listed)[0].text, selection.substr(0, 2500 + 2500 * 2));
  EXPECT_EQ((*listed)[0].context.size(), 1200u * 3);
  // The first 7500 bytes are exactly the 5000 characters kept, so the added letters fall beyond
  // the cut. The same id comes back because the cut is made before the search for a duplicate.
  std::string longer = selection.substr(0, 7500) + "zzzz";
  auto again = storage::highlight_save(*s.db, "https://a.test/", "A", longer, "", std::nullopt);
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *id);
}

TEST(Highlights, ListByQueryOrNewestFirst) {
  SearchStore s;
  for (const char* text : {"salt marsh birds", "granite cliffs", "marsh harriers hunting"}) {
    *s.now += 1000;
    ASSERT_TRUE(storage::highlight_save(*s.db, "https://a.test/", "A", text, "", std::nullopt));
  }
  auto texts = [&](const std::optional<std::string>& q, int64_t limit) {
    auto listed = storage::highlight_list(*s.db, q, limit);
    EXPECT_TRUE(listed) << listed.error();
    std::vector<std::string> out;
    for (const auto& h : *listed) out.push_back(h.text);
    return out;
  };
  // The reverse of the saving order; the clock moves before each save, so no two rows tie.
  const std::vector<std::string> newest{"marsh harriers hunting", "granite cliffs", "salt marsh birds"};
  EXPECT_EQ(texts(std::nullopt, 10), newest);
  // A query without any word in it lists everything, as if no query were given.
  EXPECT_EQ(texts(std::string("..!"), 10), newest);
  EXPECT_EQ(texts(std::nullopt, 2), (std::vector<std::string>{newest[0], newest[1]}));
  EXPECT_EQ(texts(std::string("marsh"), 10).size(), 2u);
  // Each word must match after stemming: "hunt" finds "hunting", and the other marsh highlight
  // lacks it.
  EXPECT_EQ(texts(std::string("hunt marsh"), 10), (std::vector<std::string>{"marsh harriers hunting"}));
  EXPECT_EQ(texts(std::string("marsh"), 0).size(), 0u);

  auto all = storage::highlight_list(*s.db, std::nullopt, -1);
  ASSERT_TRUE(all);
  // The newest highlight goes, and the unknown id after it changes nothing.
  storage::highlight_delete(*s.db, (*all)[0].id);
  storage::highlight_delete(*s.db, "no-such-id");
  EXPECT_EQ(texts(std::nullopt, 10), (std::vector<std::string>{newest[1], newest[2]}));
}

}  // namespace
