/*
 * Runs the history functions against a fresh in-memory store per test or per case, with a clock
 * that the test moves by hand. Two tables matter throughout: history holds one row per visit,
 * while history_meta holds one summary row per address with its counts, title, favicon and last
 * visit. Tests write through the storage calls, or straight into the tables with SQL where a state
 * is easier to set that way, then read back through history_top, history_recent and history_search
 * or with count queries. Because deletions treat the two tables differently, many checks look at
 * both. Visit ids start at 1 in each new store, and several tests name visits by that number.
 */
#include <gtest/gtest.h>

#include <memory>

#include "storage/history.h"
#include "storage/storage.h"

namespace {

// One day in milliseconds: 24 * 60 * 60 * 1000 = 86,400,000. The store's clock uses the same unit.
constexpr int64_t kHistoryDay = 86'400'000;
// The clock's start value. Expected times are written as offsets from it, so no check depends on
// the real time.
constexpr int64_t kHistoryT0 = 1'700'000'000'000;

// An unkeyed temporary store whose clock the test sets.
struct HistoryStore {
  // Shared with the clock callback, which keeps its own reference. Writing *now therefore changes
  // the time of the next storage call.
  std::shared_ptr<int64_t> now = std::make_shared<int64_t>(kHistoryT0);
  std::unique_ptr<storage::Storage> db;
  HistoryStore() {
    // The capture copies the pointer and not the number; a copied number would freeze the clock at
    // kHistoryT0.
    auto s = storage::Storage::open_unkeyed(":memory:", [n = now] { return *n; });
    // EXPECT and not ASSERT, because gtest's fatal assertions return from the function and can't
    // be used in a constructor.
    EXPECT_TRUE(s) << s.error();
    db = std::move(*s);
  }
  // A failed statement ends only this helper; the test that called it records the failure and goes
  // on. The lock is given up on return, before the test's next storage call.
  void exec(const char* sql) {
    auto lock = db->lock();
    ASSERT_TRUE(lock.db().exec(sql)) << sql;
  }
  // Gives -1 when the query fails, so an error can't pass for a table with no rows.
  int64_t count(const char* sql) {
    auto lock = db->lock();
    return lock.db().query_int64(sql).value_or(-1);
  }
  // The default limit of -1 lists every summary row.
  std::vector<storage::TopSite> top(int64_t limit = -1) { return storage::history_top(*db, limit).value(); }
  // Keeps the order of the listing, so comparing the result checks the ranking as well as the set.
  std::vector<std::string> top_urls(int64_t limit = -1) {
    std::vector<std::string> urls;
    for (const auto& s : top(limit)) urls.push_back(s.url);
    return urls;
  }
};

// Each case adds the same first visit and then a second one with the case's title and favicon. The
// summary merges the two, while each visit row keeps its own title.
TEST(History, AddingVisitsKeepsTitlesAndFaviconsByTheirRules) {
  using O = std::optional<std::string>;
  struct Case {
    const char* title;
    O favicon;
    const char* want_title;
    O want_favicon;
  } cases[] = {
      {"", std::nullopt, "First", "a.ico"},  // empty title and null favicon keep the stored ones
      {"Second", std::nullopt, "Second", "a.ico"},
      {"", O(""), "First", ""},  // an empty-string favicon is a value
      {"Third", O("b.ico"), "Third", "b.ico"},
  };
  for (const Case& c : cases) {
    HistoryStore s;
    ASSERT_TRUE(storage::history_add(*s.db, "https://a.test/", "First", O("a.ico")));
    *s.now += 1000;
    ASSERT_TRUE(storage::history_add(*s.db, "https://a.test/", c.title, c.favicon));
    auto top = s.top();
    ASSERT_EQ(top.size(), 1u);
    // The last two fields are the visit count and the time of the last visit: two visits, the
    // second one 1000 ms after the start.
    EXPECT_EQ(top[0], (storage::TopSite{"https://a.test/", c.want_title, c.want_favicon, 2, kHistoryT0 + 1000}))
        << "title '" << c.title << "'";
    // The visit row keeps the title reported with it, empty or not.
    auto recent = storage::history_recent(*s.db, -1, 0, std::nullopt).value();
    // Visits come newest first, so index 0 is the second visit.
    ASSERT_EQ(recent.size(), 2u);
    EXPECT_EQ(recent[0].title, c.title);
    // The favicon follows the address and not the visit: in the first case the second visit
    // reported none, yet its row shows "a.ico".
    EXPECT_EQ(recent[0].favicon, c.want_favicon);
    EXPECT_EQ(recent[1].title, "First");
  }
}

TEST(History, TypedUrlScoresThreeWhileFreshAndKeepsItsLastVisit) {
  HistoryStore s;
  // Marking an address that has no summary row creates one, with no visits and the current time as
  // its last visit.
  ASSERT_TRUE(storage::history_mark_typed(*s.db, "https://typed.test/"));
  ASSERT_TRUE(storage::history_add(*s.db, "https://visited.test/", "V", std::nullopt));
  ASSERT_TRUE(storage::history_add(*s.db, "https://visited.test/", "V", std::nullopt));
  // Typed 3.0 beats two fresh visits (2.0).
  EXPECT_EQ(s.top_urls(), (std::vector<std::string>{"https://typed.test/", "https://visited.test/"}));
  EXPECT_EQ(s.top()[0], (storage::TopSite{"https://typed.test/", "", std::nullopt, 0, kHistoryT0}));
  *s.now += kHistoryDay;
  // A day later the row exists, so only typed_count grows, from 1 to 2. The last visit stays at
  // the start time, so typing an address again does not make it fresh.
  ASSERT_TRUE(storage::history_mark_typed(*s.db, "https://typed.test/"));
  EXPECT_EQ(s.count("SELECT typed_count FROM history_meta WHERE url = 'https://typed.test/'"), 2);
  EXPECT_EQ(s.count("SELECT last_visit FROM history_meta WHERE url = 'https://typed.test/'"), kHistoryT0);
}

// Null keeps the stored value and any given string replaces it, even an empty one. This differs
// from history_add, where an empty title keeps the old one.
TEST(History, UpdatingTheSummaryReplacesOnlyGivenValues) {
  using O = std::optional<std::string>;
  struct Case {
    O title, favicon;
    const char* want_title;
    O want_favicon;
  } cases[] = {
      {std::nullopt, std::nullopt, "Old", "old.ico"},
      {O(""), std::nullopt, "", "old.ico"},
      {O("New"), O("new.ico"), "New", "new.ico"},
      {std::nullopt, O(""), "Old", ""},
  };
  for (const Case& c : cases) {
    HistoryStore s;
    ASSERT_TRUE(storage::history_add(*s.db, "https://a.test/", "Old", O("old.ico")));
    ASSERT_TRUE(storage::history_update_meta(*s.db, "https://a.test/", c.title, c.favicon));
    // Updating an address that was never visited succeeds but creates no row, which is why one
    // site is expected below.
    ASSERT_TRUE(storage::history_update_meta(*s.db, "https://nobody.test/", O("x"), O("y")));
    auto top = s.top();
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].title, c.want_title);
    EXPECT_EQ(top[0].favicon, c.want_favicon);
  }
}

// A title that comes after the visit was written names that visit (the
// latest of its address, while it has none), never an earlier or a named one.
TEST(History, ALateTitleNamesTheLatestUntitledVisit) {
  using O = std::optional<std::string>;
  HistoryStore s;
  ASSERT_TRUE(storage::history_add(*s.db, "https://a.test/", "First", std::nullopt));
  // This visit gets id 2 and has no title yet, so it is the one that "Late" must name.
  ASSERT_TRUE(storage::history_add(*s.db, "https://a.test/", "", std::nullopt));
  ASSERT_TRUE(storage::history_update_meta(*s.db, "https://a.test/", O("Late"), std::nullopt));
  // By now the latest visit is called "Late", so this title reaches no visit row. It must not fall
  // back to the older "First" either.
  ASSERT_TRUE(storage::history_update_meta(*s.db, "https://a.test/", O("Later"), std::nullopt));
  // A favicon without a title leaves the visit titles alone.
  ASSERT_TRUE(storage::history_update_meta(*s.db, "https://a.test/", std::nullopt, O("x.ico")));
  auto lock = s.db->lock();
  auto stmt = lock.db().prepare("SELECT title FROM history ORDER BY id");
  ASSERT_TRUE(stmt);
  std::vector<std::string> titles;
  while (true) {
    // step() has three outcomes: an error, which the assertion catches, true for a row, and false
    // at the end. Testing only *row would not tell a failure from the end.
    auto row = stmt->step();
    ASSERT_TRUE(row);
    if (!*row) break;
    titles.push_back(stmt->column_text(0));
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"First", "Late"}));
}

// Sets one summary row's counts and last visit directly.
void put_meta(HistoryStore& s, const std::string& url, int64_t visits, int64_t typed, int64_t last_visit) {
  auto lock = s.db->lock();
  auto stmt = lock.db().prepare(
      "INSERT INTO history_meta(url, visit_count, typed_count, last_visit) VALUES(?1, ?2, ?3, ?4)");
  ASSERT_TRUE(stmt);
  stmt->bind(1, url).bind(2, visits).bind(3, typed).bind(4, last_visit);
  ASSERT_TRUE(stmt->run());
}

// The score is (visits + 3 * typed) / (1 + age in days). Expected values lie close together, so
// rounding to whole numbers or leaving out the 1 would change the order.
TEST(History, FrecencyDecaysWithAgeAsTheScoreFormulaGives) {
  HistoryStore s;
  // 10 visits, 2 typed, 36 hours old: (10 + 6) / 2.5 = 6.4.
  put_meta(s, "a-6.4", 10, 2, kHistoryT0 - kHistoryDay * 3 / 2);
  // One day old, so the divisor is 1 + 1.
  put_meta(s, "b-6.5", 13, 0, kHistoryT0 - kHistoryDay);  // 13 / 2 = 6.5
  put_meta(s, "c-6.3", 63, 0, kHistoryT0 - kHistoryDay * 9);  // 63 / 10 = 6.3
  EXPECT_EQ(s.top_urls(), (std::vector<std::string>{"b-6.5", "a-6.4", "c-6.3"}));
  // Only 0.01 above a-6.4, so it must land between that row and b-6.5. Its 641 visits don't help
  // it past b, as 99 days of age divide them by 100.
  put_meta(s, "d-6.41", 641, 0, kHistoryT0 - kHistoryDay * 99);  // 641 / 100 = 6.41
  EXPECT_EQ(s.top_urls(), (std::vector<std::string>{"b-6.5", "d-6.41", "a-6.4", "c-6.3"}));
}

// A last visit in the future gives a negative age, which the formula takes as it is. The divisor 1
// + age then shrinks below 1, reaches 0 at one day ahead and turns negative after that.
TEST(History, LastVisitAheadOfNowScoresByTheSameFormula) {
  HistoryStore s;
  put_meta(s, "now", 1, 0, kHistoryT0);                       // 1
  put_meta(s, "half-day-ahead", 1, 0, kHistoryT0 + kHistoryDay / 2);  // 1 / 0.5 = 2
  // Its 1000 visits make no difference. SQLite sorts null below every number, so in a descending
  // order this row comes even after the score of -1.
  put_meta(s, "day-ahead", 1000, 0, kHistoryT0 + kHistoryDay);       // division by zero: null, last
  put_meta(s, "two-days-ahead", 1, 0, kHistoryT0 + 2 * kHistoryDay);  // 1 / -1 = -1
  put_meta(s, "old", 1, 0, kHistoryT0 - 3 * kHistoryDay);            // 0.25
  EXPECT_EQ(s.top_urls(),
            (std::vector<std::string>{"half-day-ahead", "now", "old", "two-days-ahead", "day-ahead"}));
}

TEST(History, LimitsAndOffsetsFollowSqlite) {
  HistoryStore s;
  // One visit per millisecond gives ids 1 to 4 in order of time, so id 4 is the newest and comes
  // first.
  for (int i = 0; i < 4; ++i) {
    *s.now = kHistoryT0 + i;
    ASSERT_TRUE(storage::history_add(*s.db, "https://a.test/" + std::to_string(i), "", std::nullopt));
  }
  // A negative limit means no limit and a negative offset counts as 0. With {2, 3} the three
  // newest are skipped and only id 1 is left, though two were asked for; with {-1, 2} ids 2 and 1
  // remain.
  struct Case {
    int64_t limit, offset;
    size_t want;
    int64_t first_id;
  } cases[] = {{0, 0, 0, 0}, {-1, 0, 4, 4}, {2, -5, 2, 4}, {2, 3, 1, 1}, {-1, 2, 2, 2}};
  for (const Case& c : cases) {
    auto got = storage::history_recent(*s.db, c.limit, c.offset, std::nullopt).value();
    ASSERT_EQ(got.size(), c.want) << c.limit << " " << c.offset;
    // An empty result has no first row to look at, so the first_id of that case is unused.
    if (c.want) {
      EXPECT_EQ(got[0].id, c.first_id);
    }
  }
  EXPECT_TRUE(storage::history_top(*s.db, 0).value().empty());
  EXPECT_EQ(storage::history_top(*s.db, -1).value().size(), 4u);
  // An empty query becomes the pattern "%%", which matches every address.
  EXPECT_EQ(storage::history_search(*s.db, "", -1).value().size(), 4u);
  EXPECT_EQ(storage::history_search(*s.db, "a.test", 1).value().size(), 1u);
}

TEST(History, ContainsPatternEscapesOnlyPercent) {
  EXPECT_EQ(storage::history_contains_pattern(""), "%%");
  // The C++ literals double each backslash: the query is 50%_off\x and the pattern %50\%_off\x%.
  // Underscore and backslash pass through unchanged, so a user's own backslash acts as an escape.
  EXPECT_EQ(storage::history_contains_pattern("50%_off\\x"), "%50\\%_off\\x%");
  HistoryStore s;
  for (const char* url : {"https://a.test/100%", "https://a.test/a_b", "https://a.test/axb", "https://A.TEST/q"})
    ASSERT_TRUE(storage::history_add(*s.db, url, "", std::nullopt));
  // Its address has no percent sign, so the "%" case finds it by title alone.
  ASSERT_TRUE(storage::history_add(*s.db, "https://b.test/", "Title 5%", std::nullopt));
  struct Case {
    const char* query;
    std::vector<std::string> want;
  } cases[] = {
      {"%", {"https://a.test/100%", "https://b.test/"}},
      {"a_b", {"https://a.test/a_b", "https://a.test/axb"}},  // "_" stays a wildcard
      {"a\\_b", {"https://a.test/a_b"}},                       // "\_" matches a literal "_"
      {"a.test/q", {"https://A.TEST/q"}},                      // ASCII letters without case
  };
  for (const Case& c : cases) {
    std::vector<std::string> got;
    auto sites = storage::history_search(*s.db, c.query, -1).value();
    for (const auto& site : sites) got.push_back(site.url);
    // Sorted because this test is about which rows match and not about their rank. The expected
    // lists must be written in byte order for the same reason.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.want) << c.query;
    std::vector<std::string> visits;
    // The visit list must filter by the same pattern as the search. Each address was visited once,
    // so both give the same urls without repeats.
    auto recent = storage::history_recent(*s.db, -1, 0, std::string(c.query)).value();
    for (const auto& v : recent) visits.push_back(v.url);
    std::sort(visits.begin(), visits.end());
    EXPECT_EQ(visits, c.want) << c.query;
  }
  // Beyond SQLite's pattern length limit the database's own error comes back.
  auto long_query = storage::history_search(*s.db, std::string(60000, 'a'), -1);
  // SQLite limits LIKE patterns to 50,000 bytes by default; this one has 60,000 letters.
  ASSERT_FALSE(long_query);
  EXPECT_EQ(long_query.error(), "LIKE or GLOB pattern too complex");
}

TEST(History, DeletionsRemoveWhatTheyName) {
  HistoryStore s;
  ASSERT_TRUE(storage::history_add(*s.db, "https://a.test/", "A", std::nullopt));
  ASSERT_TRUE(storage::history_add(*s.db, "https://b.test/", "B", std::nullopt));
  // Page text is put in by hand because adding a visit writes none.
  s.exec("INSERT INTO page_text(url, title, body, visited_at) VALUES('https://a.test/', 'A', 'body', 1)");
  s.exec("INSERT INTO page_text(url, title, body, visited_at) VALUES('https://b.test/', 'B', 'body', 1)");

  // One visit: the summary row and page text stay, with the old counts.
  ASSERT_TRUE(storage::history_delete_visit(*s.db, 2));
  // Id 2 was the only visit to b.test, yet its summary row still counts among the two top sites
  // below.
  EXPECT_EQ(s.count("SELECT count(*) FROM history WHERE url = 'https://b.test/'"), 0);
  EXPECT_EQ(s.top_urls().size(), 2u);
  EXPECT_EQ(s.count("SELECT count(*) FROM page_text"), 2);

  // One URL: its visits, summary row and page text.
  ASSERT_TRUE(storage::history_delete_url(*s.db, "https://a.test/"));
  // Nothing is left because b.test's visit went in the step before; b.test's summary row and page
  // text must survive this deletion.
  EXPECT_EQ(s.count("SELECT count(*) FROM history"), 0);
  EXPECT_EQ(s.top_urls(), std::vector<std::string>{"https://b.test/"});
  EXPECT_EQ(s.count("SELECT count(*) FROM page_text WHERE url = 'https://a.test/'"), 0);
  EXPECT_EQ(s.count("SELECT count(*) FROM page_text"), 1);
}

TEST(History, ClearingSinceAMomentKeepsOlderVisitsAndTheirCounts) {
  HistoryStore s;
  ASSERT_TRUE(storage::history_add(*s.db, "https://old.test/", "", std::nullopt));
  *s.now += 1000;
  ASSERT_TRUE(storage::history_add(*s.db, "https://old.test/", "", std::nullopt));
  ASSERT_TRUE(storage::history_add(*s.db, "https://new.test/", "", std::nullopt));
  // This address has a summary row and no visit, so it is the one that the first clearing drops.
  ASSERT_TRUE(storage::history_mark_typed(*s.db, "https://typed.test/"));
  s.exec("INSERT INTO page_text(url, title, body, visited_at) VALUES('https://typed.test/', '', '', 1)");

  // A moment in the future deletes no visit, but URLs without one go.
  ASSERT_TRUE(storage::history_clear(*s.db, kHistoryT0 + kHistoryDay));
  EXPECT_EQ(s.count("SELECT count(*) FROM history"), 3);
  EXPECT_EQ(s.top_urls().size(), 2u);
  EXPECT_EQ(s.count("SELECT count(*) FROM page_text"), 0);

  // The moment itself is included: both visits stamped exactly start + 1000 go, and only the one
  // at the start time stays.
  ASSERT_TRUE(storage::history_clear(*s.db, kHistoryT0 + 1000));
  EXPECT_EQ(s.count("SELECT count(*) FROM history"), 1);
  auto top = s.top();
  ASSERT_EQ(top.size(), 1u);
  // The summary is kept as it was and not counted again: it still says two visits and the later
  // time, although that visit is gone.
  EXPECT_EQ(top[0], (storage::TopSite{"https://old.test/", "", std::nullopt, 2, kHistoryT0 + 1000}));

  // Without a moment everything goes, summary rows included.
  ASSERT_TRUE(storage::history_clear(*s.db, std::nullopt));
  EXPECT_EQ(s.count("SELECT count(*) FROM history") + s.count("SELECT count(*) FROM history_meta"), 0);
}

TEST(History, FailuresComeBackAsTheDatabaseText) {
  HistoryStore s;
  ASSERT_TRUE(storage::history_add(*s.db, "https://a.test/", "A", std::nullopt));
  // A summary row of the wrong type fails the whole listing.
  s.exec("INSERT INTO history_meta(url, title, visit_count) VALUES('https://x.test/', 'X', 'many')");
  // SQLite stores the text 'many' in the count column without complaint, so the insert passes and
  // the error only appears when the listing reads the row.
  auto top = storage::history_top(*s.db, -1);
  ASSERT_FALSE(top);
  EXPECT_EQ(top.error(), "unexpected type in result column 3");
  // Removes the bad row so that the steps below fail only for the reasons they set up.
  s.exec("DELETE FROM history_meta WHERE url = 'https://x.test/'");

  // The page text is best effort; the earlier deletions stand.
  s.exec("DROP TABLE page_text");
  EXPECT_TRUE(storage::history_delete_url(*s.db, "https://a.test/"));
  EXPECT_TRUE(storage::history_clear(*s.db, 0));

  // A failed summary upsert leaves the visit recorded.
  s.exec("DROP TABLE history_meta");
  // The visit row is written before the summary, and the first write is not undone when the second
  // fails.
  auto add = storage::history_add(*s.db, "https://b.test/", "B", std::nullopt);
  ASSERT_FALSE(add);
  EXPECT_EQ(add.error(), "no such table: history_meta");
  EXPECT_EQ(s.count("SELECT count(*) FROM history"), 1);
  // Clearing also deletes the visits first, so the call reports an error and yet the history is
  // empty afterwards.
  EXPECT_EQ(storage::history_clear(*s.db, std::nullopt).error(), "no such table: history_meta");
  EXPECT_EQ(s.count("SELECT count(*) FROM history"), 0);
}

}  // namespace
