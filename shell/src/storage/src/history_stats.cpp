/*
 * Computes the figures of a history statistics page and turns them into JSON. history_stats holds
 * one lock and uses one reading of the clock for all of them, filling a HistoryStats step by step.
 * Single figures fall back to 0 on failure, while the list and slot fills return an error when
 * their main statement cannot be prepared; a failed step simply ends the reading. The busiest hour
 * and weekday are derived last, from the slot arrays filled before.
 */
#include "storage/history_stats.h"

#include <algorithm>
#include <unordered_map>

#include "shell/json_record.h"

namespace storage {

namespace {

constexpr int64_t kDayMs = 86'400'000;
constexpr int64_t kWeekMs = 604'800'000;
// 30 × 86,400,000; the value is above the signed 32-bit maximum of 2,147,483,647, so these spans
// need 64 bits.
constexpr int64_t kThirtyDaysMs = 2'592'000'000;
constexpr size_t kTopDomainCount = 12;

// The start of the current local date read as a UTC time: not local midnight
// unless the zone is UTC.
constexpr const char* kStartOfToday =
    "SELECT CAST(strftime('%s', ?1/1000, 'unixepoch', 'localtime', 'start of day') AS INTEGER) * 1000";
constexpr const char* kCountSince = "SELECT COUNT(*) FROM history WHERE visited_at >= ?1";
// The cast turns "07" into slot 7. An hour without visits yields no row, so fill_slot_counts
// leaves its slot untouched.
constexpr const char* kVisitsPerHour =
    "SELECT CAST(strftime('%H', visited_at/1000, 'unixepoch', 'localtime') AS INTEGER), COUNT(*) FROM history "
    "GROUP BY 1";
// SQLite numbers weekdays from 0 for Sunday to 6 for Saturday, and these numbers are the slot
// indexes.
constexpr const char* kVisitsPerWeekday =
    "SELECT CAST(strftime('%w', visited_at/1000, 'unixepoch', 'localtime') AS INTEGER), COUNT(*) FROM history "
    "GROUP BY 1";
// The date format must equal that of kDayLabel, because fill_per_day matches the two results by
// their text.
constexpr const char* kVisitsPerDay =
    "SELECT strftime('%Y-%m-%d', visited_at/1000, 'unixepoch', 'localtime') AS d, COUNT(*) FROM history "
    "WHERE visited_at >= ?1 GROUP BY d";
constexpr const char* kDayLabel = "SELECT strftime('%Y-%m-%d', ?1/1000, 'unixepoch', 'localtime')";
constexpr const char* kTopPages =
    "SELECT url, title, favicon, visit_count, last_visit FROM history_meta ORDER BY visit_count DESC LIMIT 8";
constexpr const char* kDomainRows = "SELECT url, visit_count, favicon FROM history_meta";

// The first column of the first row as an integer; 0 when the statement fails.
int64_t stats_figure(Db& db, const char* sql, std::optional<int64_t> bound = std::nullopt) {
  auto stmt = db.prepare(sql);
  if (!stmt) return 0;
  if (bound) stmt->bind(1, *bound);
  auto row = stmt->step();
  if (!row || !*row) return 0;
  return stmt->column_int64(0);
}

// If SQLite gives no usable value, integer division rounds the time down to midnight UTC:
// 1,700,000,000,000 / 86,400,000 is 19,675, which times 86,400,000 gives 1,699,920,000,000.
int64_t start_of_today(Db& db, int64_t now) {
  auto stmt = db.prepare(kStartOfToday);
  if (stmt) {
    stmt->bind(1, now);
    auto row = stmt->step();
    if (row && *row && !stmt->column_is_null(0)) return stmt->column_int64(0);
  }
  return now / kDayMs * kDayMs;
}

// Fills slots from (slot, count) rows; rows outside the slots or unreadable are skipped.
template <size_t N>
base::Result<void> fill_slot_counts(Db& db, const char* sql, std::array<int64_t, N>& slots) {
  auto stmt = db.prepare(sql);
  if (!stmt) return std::unexpected(stmt.error());
  for (;;) {
    auto row = stmt->step();
    if (!row || !*row) return {};
    if (!stmt->column_is_integer(0) || !stmt->column_is_integer(1)) continue;
    int64_t slot = stmt->column_int64(0);
    if (slot >= 0 && slot < static_cast<int64_t>(N)) slots[static_cast<size_t>(slot)] = stmt->column_int64(1);
  }
}

// The last slot holding the largest count, or -1 when no count is above 0.
template <size_t N>
int64_t busiest_slot(const std::array<int64_t, N>& slots) {
  int64_t best = -1, best_count = 0;
  for (size_t i = 0; i < N; ++i) {
    // Using >= lets a later slot win a tie: counts 3, 5, 0, 5 give slot 3. The test against 0
    // keeps an empty first slot from being chosen.
    if (slots[i] >= best_count && slots[i] > 0) {
      best = static_cast<int64_t>(i);
      best_count = slots[i];
    }
  }
  return best;
}

// Reads the counts into a map by date, then walks 30 dates from 29 days ago to today, so that days
// without visits appear in the list too. The query reaches back one day further than the labels,
// so the oldest listed day is not cut off at the current time of day.
base::Result<void> fill_per_day(Db& db, int64_t now, HistoryStats& out) {
  std::unordered_map<std::string, int64_t> by_day;
  {
    auto stmt = db.prepare(kVisitsPerDay);
    if (!stmt) return std::unexpected(stmt.error());
    stmt->bind(1, now - kThirtyDaysMs);
    for (;;) {
      auto row = stmt->step();
      if (!row || !*row) break;
      if (!stmt->column_is_text(0) || !stmt->column_is_integer(1)) continue;
      by_day[stmt->column_text(0)] = stmt->column_int64(1);
    }
  }
  auto label = db.prepare(kDayLabel);
  for (int64_t k = 29; k >= 0; --k) {
    DayCount day;
    if (label) {
      // One statement serves all 30 labels, so it is reset after each pass; SQLite refuses to bind
      // a statement that was stepped and not reset.
      label->bind(1, now - k * kDayMs);
      auto row = label->step();
      if (row && *row && label->column_is_text(0)) day.day = label->column_text(0);
      (void)label->reset();
    }
    if (auto it = by_day.find(day.day); !day.day.empty() && it != by_day.end()) day.count = it->second;
    // The strict comparison keeps the earliest of equally busy days. The copy has to be taken
    // before the day is moved into the list on the next line.
    if (day.count > out.peak_day.count) out.peak_day = day;
    out.per_day.push_back(std::move(day));
  }
  return {};
}

// A row with an unexpected type is skipped here, whereas read_top_sites in history.cpp fails the
// whole list. The query's limit applies before the skipping, so the list can hold fewer than 8
// pages.
base::Result<void> fill_top_pages(Db& db, HistoryStats& out) {
  auto stmt = db.prepare(kTopPages);
  if (!stmt) return std::unexpected(stmt.error());
  for (;;) {
    auto row = stmt->step();
    if (!row || !*row) return {};
    if (!stmt->column_is_text(0) || !stmt->column_is_text(1) ||
        !(stmt->column_is_text(2) || stmt->column_is_null(2)) || !stmt->column_is_integer(3) ||
        !stmt->column_is_integer(4))
      continue;
    out.top_pages.push_back(TopSite{stmt->column_text(0), stmt->column_text(1), stmt->column_optional_text(2),
                                    stmt->column_int64(3), stmt->column_int64(4)});
  }
}

// Adds up visit counts over all URLs that share a domain, then keeps the largest entries.
base::Result<void> fill_domains(Db& db, HistoryStats& out) {
  auto stmt = db.prepare(kDomainRows);
  if (!stmt) return std::unexpected(stmt.error());
  // Domains in the order first met; the stable sort below keeps that order among equal counts.
  std::vector<DomainCount> domains;
  // Maps each domain to its position in the vector. Positions stay valid when the vector grows,
  // unlike pointers or references, and they must not be used after the sort.
  std::unordered_map<std::string, size_t> index;
  for (;;) {
    auto row = stmt->step();
    if (!row || !*row) break;
    if (!stmt->column_is_text(0) || !stmt->column_is_integer(1) ||
        !(stmt->column_is_text(2) || stmt->column_is_null(2)))
      continue;
    std::optional<std::string> domain = history_domain(stmt->column_text(0));
    if (!domain) continue;
    // For a new domain the current size is the position its entry gets from the push_back on the
    // next line. For a known one try_emplace changes nothing and returns the stored position.
    auto [it, fresh] = index.try_emplace(*domain, domains.size());
    if (fresh) domains.push_back(DomainCount{*domain, 0, std::nullopt});
    DomainCount& entry = domains[it->second];
    entry.count += stmt->column_int64(1);
    // The first favicon found among the domain's rows stays; later ones do not replace it.
    if (!entry.favicon) entry.favicon = stmt->column_optional_text(2);
  }
  // Counted before the list is cut to kTopDomainCount, so it covers all domains found.
  out.unique_domains = static_cast<int64_t>(domains.size());
  std::stable_sort(domains.begin(), domains.end(),
                   [](const DomainCount& a, const DomainCount& b) { return a.count > b.count; });
  if (domains.size() > kTopDomainCount) domains.resize(kTopDomainCount);
  out.top_domains = std::move(domains);
  return {};
}

template <size_t N>
std::string stats_int_array(const std::array<int64_t, N>& values) {
  std::string out = "[";
  for (size_t i = 0; i < N; ++i) {
    if (i) out += ',';
    out += std::to_string(values[i]);
  }
  return out + "]";
}

std::string day_count_json(const DayCount& d) {
  return shell::JsonRecord().string("day", d.day).i64("count", d.count).finish();
}

}  // namespace

std::optional<std::string> history_domain(std::string_view url) {
  std::string_view rest = url;
  if (size_t scheme = url.find("://"); scheme != std::string_view::npos) rest = url.substr(scheme + 3);
  if (rest.starts_with("ombrix") || url.starts_with("ombrix:")) return std::nullopt;
  // The path goes first, since it may itself contain "@" or ":", as in "example.com/@name".
  rest = rest.substr(0, rest.find_first_of("#/?"));
  if (size_t at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
  rest = rest.substr(0, rest.find(':'));
  if (rest.starts_with("www.")) rest.remove_prefix(4);
  if (rest.empty() || rest.find('.') == std::string_view::npos) return std::nullopt;
  return std::string(rest);
}

std::string HistoryStats::to_json() const {
  std::string days = "[";
  for (size_t i = 0; i < per_day.size(); ++i) {
    if (i) days += ',';
    days += day_count_json(per_day[i]);
  }
  days += ']';
  std::string top = "[";
  for (size_t i = 0; i < top_domains.size(); ++i) {
    if (i) top += ',';
    top += shell::JsonRecord()
               .string("domain", top_domains[i].domain)
               .i64("count", top_domains[i].count)
               .optional_string("favicon", top_domains[i].favicon)
               .finish();
  }
  top += ']';
  // Values given to raw are already finished JSON. The call to storage::to_json is qualified
  // because the bare name would find this member function, which takes no argument.
  return shell::JsonRecord()
      .i64("totalVisits", total_visits)
      .i64("uniquePages", unique_pages)
      .i64("uniqueDomains", unique_domains)
      .i64("firstVisit", first_visit)
      .i64("visitsToday", visits_today)
      .i64("visits7d", visits_7d)
      .i64("visits30d", visits_30d)
      .raw("perHour", stats_int_array(per_hour))
      .raw("perWeekday", stats_int_array(per_weekday))
      .raw("perDay", days)
      .raw("topDomains", top)
      .raw("topPages", storage::to_json(top_pages))
      .i64("busiestHour", busiest_hour)
      .i64("busiestWeekday", busiest_weekday)
      .raw("peakDay", day_count_json(peak_day))
      .finish();
}

base::Result<HistoryStats> history_stats(const Storage& db) {
  auto lock = db.lock();
  Db& conn = lock.db();
  const int64_t now = lock.now_ms();
  HistoryStats out;
  out.total_visits = stats_figure(conn, "SELECT COUNT(*) FROM history");
  out.unique_pages = stats_figure(conn, "SELECT COUNT(*) FROM history_meta");
  out.first_visit = stats_figure(conn, "SELECT COALESCE(MIN(visited_at), 0) FROM history");
  const int64_t today = start_of_today(conn, now);
  out.visits_today = stats_figure(conn, kCountSince, today);
  // These two spans run back from the current moment, not from the start of a day as visits_today
  // does.
  out.visits_7d = stats_figure(conn, kCountSince, now - kWeekMs);
  out.visits_30d = stats_figure(conn, kCountSince, now - kThirtyDaysMs);
  if (auto r = fill_slot_counts(conn, kVisitsPerHour, out.per_hour); !r) return std::unexpected(r.error());
  if (auto r = fill_slot_counts(conn, kVisitsPerWeekday, out.per_weekday); !r) return std::unexpected(r.error());
  if (auto r = fill_per_day(conn, now, out); !r) return std::unexpected(r.error());
  if (auto r = fill_top_pages(conn, out); !r) return std::unexpected(r.error());
  if (auto r = fill_domains(conn, out); !r) return std::unexpected(r.error());
  out.busiest_hour = busiest_slot(out.per_hour);
  out.busiest_weekday = busiest_slot(out.per_weekday);
  return out;
}

}  // namespace storage
