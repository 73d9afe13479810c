#pragma once
// The figures of the history statistics view, computed afresh from the
// `history` and `history_meta` tables in local time.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "storage/history.h"
#include "storage/storage.h"

namespace storage {

struct DayCount {
  std::string day;  // local date, "%Y-%m-%d"
  int64_t count = 0;
  bool operator==(const DayCount&) const = default;
};

struct DomainCount {
  std::string domain;
  int64_t count = 0;  // summed visit_count of the domain's URLs
  std::optional<std::string> favicon;
  bool operator==(const DomainCount&) const = default;
};

struct HistoryStats {
  int64_t total_visits = 0;
  int64_t unique_pages = 0;
  int64_t unique_domains = 0;
  int64_t first_visit = 0;
  int64_t visits_today = 0;
  int64_t visits_7d = 0;
  int64_t visits_30d = 0;
  std::array<int64_t, 24> per_hour{};
  std::array<int64_t, 7> per_weekday{};  // 0 is Sunday
  std::vector<DayCount> per_day;         // the last 30 local days, oldest first
  std::vector<DomainCount> top_domains;  // at most 12
  std::vector<TopSite> top_pages;        // at most 8
  int64_t busiest_hour = -1;
  int64_t busiest_weekday = -1;
  DayCount peak_day;
  std::string to_json() const;
};

// The domain a URL counts for, or nothing for the chrome's own pages and hosts
// without a dot: the host after "://", without user information, port and one
// lower-case "www.", letter case kept.
std::optional<std::string> history_domain(std::string_view url);

base::Result<HistoryStats> history_stats(const Storage& db);

}  // namespace storage
