/*
 * Checks the figures of history_stats against an in-memory database with a fixed clock and a fixed
 * time zone. Visits and page counts are inserted as raw SQL, so each test picks exact times and
 * can also store values of the wrong type. Hours, weekdays and day labels depend on the process's
 * local zone, which is why a ZoneScope is set up before the statistics are read. The cases cover
 * the edges of the time windows, ties, host rules, list lengths, daylight saving and broken data.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>

#include "storage/history.h"
#include "storage/history_stats.h"
#include "storage/storage.h"

namespace {

constexpr int64_t kStatsHour = 3'600'000;
constexpr int64_t kStatsDay = 86'400'000;
// As 22:13:20 in UTC it lies in hour 22, well away from midnight.
constexpr int64_t kStatsT0 = 1'700'000'000'000;  // 2023-11-14 22:13:20 UTC, a Tuesday

// Sets the process's time zone for one test and puts the old one back.
class ZoneScope {
 public:
  explicit ZoneScope(const char* zone) {
    // The old value is copied, because setenv may invalidate the pointer getenv returned.
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    // Makes the C library take up the new TZ value; the destructor calls it again after restoring.
    tzset();
  }
  ~ZoneScope() {
    if (old_)
      setenv("TZ", old_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  // Empty when TZ was not set before, in which case the destructor removes it instead of setting
  // an empty value.
  std::optional<std::string> old_;
};

struct StatsStore {
  // Shared with the clock lambda, so a test sets the store's time by assigning to *now.
  std::shared_ptr<int64_t> now = std::make_shared<int64_t>(kStatsT0);
  std::unique_ptr<storage::Storage> db;
  StatsStore() {
    auto s = storage::Storage::open_unkeyed(":memory:", [n = now] { return *n; });
    EXPECT_TRUE(s) << s.error();
    db = std::move(*s);
  }
  // Adds only a history row. Page and domain figures come from history_meta, which meta() fills
  // separately.
  void visit_at(int64_t at, const std::string& url = "https://a.test/") {
    auto lock = db->lock();
    auto stmt = lock.db().prepare("INSERT INTO history(url, title, visited_at) VALUES(?1, '', ?2)");
    ASSERT_TRUE(stmt);
    stmt->bind(1, url).bind(2, at);
    ASSERT_TRUE(stmt->run());
  }
  void meta(const std::string& url, int64_t visits, std::optional<std::string> favicon = std::nullopt) {
    auto lock = db->lock();
    auto stmt = lock.db().prepare("INSERT INTO history_meta(url, visit_count, favicon) VALUES(?1, ?2, ?3)");
    ASSERT_TRUE(stmt);
    stmt->bind(1, url).bind(2, visits).bind(3, favicon);
    ASSERT_TRUE(stmt->run());
  }
  void exec(const char* sql) {
    auto lock = db->lock();
    ASSERT_TRUE(lock.db().exec(sql)) << sql;
  }
  storage::HistoryStats stats() {
    // A failure is recorded and an empty result returned, since ASSERT cannot be used in a
    // function that returns a value.
    auto s = storage::history_stats(*db);
    EXPECT_TRUE(s) << s.error();
    return s.value_or(storage::HistoryStats{});
  }
};

std::vector<std::string> day_labels(const storage::HistoryStats& s) {
  std::vector<std::string> out;
  for (const auto& d : s.per_day) out.push_back(d.day);
  return out;
}

TEST(HistoryStats, EmptyDatabaseGivesZerosAndThirtyDayLabels) {
  ZoneScope utc("UTC");
  StatsStore s;
  // The labels run from 2023-10-16 to 2023-11-14: 16 days in October and 14 in November, today
  // included. With no visits the busiest hour and weekday are -1, since 0 would mean midnight and
  // Sunday.
  EXPECT_EQ(s.stats().to_json(),
            "{\"totalVisits\":0,\"uniquePages\":0,\"uniqueDomains\":0,\"firstVisit\":0,\"visitsToday\":0,"
            "\"visits7d\":0,\"visits30d\":0,\"perHour\":[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0],"
            "\"perWeekday\":[0,0,0,0,0,0,0],\"perDay\":["
            "{\"day\":\"2023-10-16\",\"count\":0},{\"day\":\"2023-10-17\",\"count\":0},"
            "{\"day\":\"2023-10-18\",\"count\":0},{\"day\":\"2023-10-19\",\"count\":0},"
            "{\"day\":\"2023-10-20\",\"count\":0},{\"day\":\"2023-10-21\",\"count\":0},"
            "{\"day\":\"2023-10-22\",\"count\":0},{\"day\":\"2023-10-23\",\"count\":0},"
            "{\"day\":\"2023-10-24\",\"count\":0},{\"day\":\"2023-10-25\",\"count\":0},"
            "{\"day\":\"2023-10-26\",\"count\":0},{\"day\":\"2023-10-27\",\"count\":0},"
            "{\"day\":\"2023-10-28\",\"count\":0},{\"day\":\"2023-10-29\",\"count\":0},"
            "{\"day\":\"2023-10-30\",\"count\":0},{\"day\":\"2023-10-31\",\"count\":0},"
            "{\"day\":\"2023-11-01\",\"count\":0},{\"day\":\"2023-11-02\",\"count\":0},"
            "{\"day\":\"2023-11-03\",\"count\":0},{\"day\":\"2023-11-04\",\"count\":0},"
            "{\"day\":\"2023-11-05\",\"count\":0},{\"day\":\"2023-11-06\",\"count\":0},"
            "{\"day\":\"2023-11-07\",\"count\":0},{\"day\":\"2023-11-08\",\"count\":0},"
            "{\"day\":\"2023-11-09\",\"count\":0},{\"day\":\"2023-11-10\",\"count\":0},"
            "{\"day\":\"2023-11-11\",\"count\":0},{\"day\":\"2023-11-12\",\"count\":0},"
            "{\"day\":\"2023-11-13\",\"count\":0},{\"day\":\"2023-11-14\",\"count\":0}],"
            "\"topDomains\":[],\"topPages\":[],\"busiestHour\":-1,\"busiestWeekday\":-1,"
            "\"peakDay\":{\"day\":\"\",\"count\":0}}");
}

TEST(HistoryStats, CountsWindowsAndTiesInUtc) {
  ZoneScope utc("UTC");
  StatsStore s;
  // Integer division drops the time of day: 1,700,000,000,000 / 86,400,000 gives 19675 whole days,
  // and multiplying back gives 1,699,920,000,000.
  const int64_t midnight = kStatsT0 / kStatsDay * kStatsDay;  // 2023-11-14 00:00 UTC
  s.visit_at(kStatsT0 - 7 * kStatsDay);      // exactly a week back: counts in visits7d
  s.visit_at(kStatsT0 - 7 * kStatsDay - 1);  // one millisecond more: does not
  s.visit_at(midnight + 3 * kStatsHour);
  s.visit_at(midnight + 5 * kStatsHour);
  s.visit_at(midnight - kStatsDay + 3 * kStatsHour);
  s.visit_at(midnight - kStatsDay + 5 * kStatsHour);
  // The last millisecond of Monday, at 23:59:59.999; it must not count as today.
  s.visit_at(midnight - 1);
  s.visit_at(kStatsT0 - 31 * kStatsDay);  // outside every window
  auto st = s.stats();
  EXPECT_EQ(st.total_visits, 8);
  EXPECT_EQ(st.first_visit, kStatsT0 - 31 * kStatsDay);
  EXPECT_EQ(st.visits_today, 2);
  // The visit exactly a week back, three from Monday and two from today make 6. The one a
  // millisecond older joins only the 30-day count, making 7.
  EXPECT_EQ(st.visits_7d, 6);
  EXPECT_EQ(st.visits_30d, 7);
  EXPECT_EQ(st.per_hour[22], 3);  // the two week-old visits and the oldest
  EXPECT_EQ(st.per_hour[3], 2);
  EXPECT_EQ(st.busiest_hour, 22);
  // Weekdays count from Sunday as 0.
  EXPECT_EQ(st.per_weekday[1], 3);  // Monday 2023-11-13
  EXPECT_EQ(st.per_weekday[2], 4);  // Tuesdays 2023-11-07 and 2023-11-14
  EXPECT_EQ(st.per_weekday[6], 1);  // Saturday 2023-10-14
  EXPECT_EQ(st.busiest_weekday, 2);
  // Monday has 3 visits against 2 on each of the Tuesdays. Tuesday is still the busiest weekday,
  // because its two dates add up to 4.
  EXPECT_EQ(st.peak_day, (storage::DayCount{"2023-11-13", 3}));
  EXPECT_EQ(st.per_day.back(), (storage::DayCount{"2023-11-14", 2}));
  // The last index, 29, is today, so 22 is seven days earlier. Both week-old visits fall on that
  // date.
  EXPECT_EQ(st.per_day[22], (storage::DayCount{"2023-11-07", 2}));
}

TEST(HistoryStats, TiesGoToTheLaterSlotAndTheOlderDay) {
  ZoneScope utc("UTC");
  StatsStore s;
  const int64_t midnight = kStatsT0 / kStatsDay * kStatsDay;
  // Hours 3 and 5 get two visits each, and the later one must win.
  for (int64_t h : {3, 5, 5, 3}) s.visit_at(midnight + h * kStatsHour);
  // Four different hours with one visit each, so Monday ties with Tuesday at 4 without disturbing
  // the tie between the hours.
  for (int64_t h : {1, 2, 4, 6}) s.visit_at(midnight - kStatsDay + h * kStatsHour);
  auto st = s.stats();
  EXPECT_EQ(st.busiest_hour, 5);
  EXPECT_EQ(st.busiest_weekday, 2);  // Monday and Tuesday tie at 4
  EXPECT_EQ(st.peak_day, (storage::DayCount{"2023-11-13", 4}));
}

TEST(HistoryStats, DomainsFollowTheHostRules) {
  struct Case {
    const char* url;
    std::optional<std::string> domain;
  } cases[] = {
      {"https://www.a.test:8080/path?q=1#f", "a.test"},
      {"https://user:pw@a.test/", "a.test"},
      {"https://x@y@a.test/", "a.test"},
      {"http://intranet:8080/", std::nullopt},
      {"https://WWW.A.test/", "WWW.A.test"},
      {"https://www.www.a.test/", "www.a.test"},
      {"ombrix://history", std::nullopt},
      {"https://ombrix-pages.test/", std::nullopt},
      {"ombrix:settings", std::nullopt},
      {"a.test/plain", "a.test"},
      {"https://", std::nullopt},
      {"https://www./", std::nullopt},
      {"file:///home/x.txt", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(storage::history_domain(c.url), c.domain) << c.url;

  ZoneScope utc("UTC");
  StatsStore s;
  // The first three addresses share the domain a.test, with 2 + 3 + 1 = 6 visits.
  s.meta("https://www.a.test:8080/path?q=1", 2);
  s.meta("https://user@a.test/", 3, "a.ico");
  s.meta("https://a.test/later", 1, "other.ico");
  s.meta("ombrix://history", 50);
  s.meta("http://intranet:8080/", 40);
  s.meta("https://WWW.A.test/", 4);
  s.exec("INSERT INTO history_meta(url, visit_count) VALUES('https://bad.test/', 'many')");  // unreadable: skipped
  auto st = s.stats();
  // Six readable rows and the unreadable one: the page count includes rows whose visit count
  // cannot be read.
  EXPECT_EQ(st.unique_pages, 7);
  EXPECT_EQ(st.unique_domains, 2);
  ASSERT_EQ(st.top_domains.size(), 2u);
  // Two of the three pages have an icon; the expected one belongs to the page with 3 visits, not
  // the one with 1.
  EXPECT_EQ(st.top_domains[0], (storage::DomainCount{"a.test", 6, "a.ico"}));
  EXPECT_EQ(st.top_domains[1], (storage::DomainCount{"WWW.A.test", 4, std::nullopt}));
  // Pages by visit count, the unreadable row left out.
  ASSERT_EQ(st.top_pages.size(), 6u);
  // Pages without a domain are missing from the domain list but still rank here, with 50 and 40
  // visits.
  EXPECT_EQ(st.top_pages[0].url, "ombrix://history");
  EXPECT_EQ(st.top_pages[1].url, "http://intranet:8080/");
}

TEST(HistoryStats, TopListsAreCut) {
  ZoneScope utc("UTC");
  StatsStore s;
  // Falling counts fix the order: d0 has 100 visits, d7 has 93, d11 has 89 and d14 has 86.
  for (int i = 0; i < 15; ++i) s.meta("https://d" + std::to_string(i) + ".test/", 100 - i);
  auto st = s.stats();
  // The number of domains is taken before the list is cut to 12.
  EXPECT_EQ(st.unique_domains, 15);
  ASSERT_EQ(st.top_domains.size(), 12u);
  EXPECT_EQ(st.top_domains.back(), (storage::DomainCount{"d11.test", 89, std::nullopt}));
  ASSERT_EQ(st.top_pages.size(), 8u);
  EXPECT_EQ(st.top_pages.back().url, "https://d7.test/");
}

// Labels step back 24 hours at a time, not one calendar date at a time. A 25-hour day can
// therefore appear twice and a 23-hour day can be left out, while the list keeps 30 entries.
TEST(HistoryStats, DayLabelsStepWholeDaysAcrossDaylightSavingChanges) {
  ZoneScope ny("America/New_York");
  struct Case {
    int64_t now;
    const char* last;
    const char* before_last;
  } cases[] = {
      // 2023-11-05 23:30 EST: 24 hours earlier is 00:30 EDT on the same date, which appears twice.
      {1'699'245'000'000, "2023-11-05", "2023-11-05"},
      // 2023-03-13 00:30 EDT: 24 hours earlier is 23:30 EST on 2023-03-11; 2023-03-12 is missing.
      {1'678'681'800'000, "2023-03-13", "2023-03-11"},
  };
  for (const Case& c : cases) {
    StatsStore s;
    *s.now = c.now;
    s.visit_at(c.now);
    auto labels = day_labels(s.stats());
    ASSERT_EQ(labels.size(), 30u);
    EXPECT_EQ(labels[29], c.last);
    EXPECT_EQ(labels[28], c.before_last);
  }
  // The duplicated date shows its whole count in both entries; the peak is the older one.
  StatsStore s;
  *s.now = 1'699'245'000'000;
  // 22:30 EST on the same date, after the clocks went back, so the single visit belongs to the
  // date listed twice.
  s.visit_at(*s.now - kStatsHour);
  auto st = s.stats();
  EXPECT_EQ(st.per_day[28], (storage::DayCount{"2023-11-05", 1}));
  EXPECT_EQ(st.per_day[29], (storage::DayCount{"2023-11-05", 1}));
  EXPECT_EQ(st.peak_day, st.per_day[28]);
}

// The offset of 5:45 moves both the hour and the date. Midnight of 2023-11-15 read as UTC is 5
// hours 40 minutes after the test's now, which explains the zero at the end.
TEST(HistoryStats, QuarterHourZoneShiftsHoursAndTheStartOfToday) {
  ZoneScope kathmandu("Asia/Kathmandu");
  StatsStore s;
  // 2023-11-14 18:20 UTC is 00:05 on 2023-11-15 at +05:45.
  *s.now = 1'699'986'000'000;
  s.visit_at(*s.now);                   // 00:05 local, hour 0, Wednesday
  // One minute before local midnight, though in UTC all three visits fall on the same date.
  s.visit_at(*s.now - 6 * 60'000);      // 23:59 local on Tuesday
  s.visit_at(*s.now - 5 * 60'000);      // 00:00 local
  auto st = s.stats();
  EXPECT_EQ(st.per_hour[0], 2);
  EXPECT_EQ(st.per_hour[23], 1);
  EXPECT_EQ(st.per_weekday[3], 2);
  EXPECT_EQ(st.per_weekday[2], 1);
  EXPECT_EQ(st.per_day.back(), (storage::DayCount{"2023-11-15", 2}));
  // The start of today is 2023-11-15 00:00 read as UTC, after now east of UTC: no visit counts as today.
  EXPECT_EQ(st.visits_today, 0);
}

TEST(HistoryStats, BrokenTablesFailOrCountZero) {
  ZoneScope utc("UTC");
  {
    StatsStore s;
    s.exec("DROP TABLE history_meta");
    // Called directly, because stats() would record the expected failure as a test failure.
    auto st = storage::history_stats(*s.db);
    ASSERT_FALSE(st);
    EXPECT_EQ(st.error(), "no such table: history_meta");
  }
  {
    StatsStore s;
    s.visit_at(kStatsT0);
    s.exec("INSERT INTO history(url, visited_at) VALUES('https://b.test/', 'soon')");  // no hour, no day
    auto st = s.stats();
    // The row with text for its time still counts in the total, but only the valid visit reaches
    // the hour and day counts.
    EXPECT_EQ(st.total_visits, 2);
    EXPECT_EQ(st.per_hour[22], 1);
    EXPECT_EQ(st.per_day.back().count, 1);
  }
}

}  // namespace
