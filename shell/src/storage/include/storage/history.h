#pragma once
// Visit history: one `history` row per visit, one `history_meta` summary row
// per URL, and the chrome's views of them (recent visits, frecency ranking,
// text search) with their deletions.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "storage/storage.h"

namespace storage {

// One URL's summary row.
struct TopSite {
  std::string url;
  std::string title;
  std::optional<std::string> favicon;
  int64_t visit_count = 0;
  int64_t last_visit = 0;
  bool operator==(const TopSite&) const = default;
  // {"url":…,"title":…,"favicon":…,"visitCount":…,"lastVisit":…}
  std::string to_json() const;
};

// One visit with its URL's favicon.
struct HistoryVisit {
  int64_t id = 0;
  std::string url;
  std::string title;
  std::optional<std::string> favicon;
  int64_t visited_at = 0;
  bool operator==(const HistoryVisit&) const = default;
  // {"id":…,"url":…,"title":…,"favicon":…,"visitedAt":…}
  std::string to_json() const;
};

std::string to_json(const std::vector<TopSite>& sites);
std::string to_json(const std::vector<HistoryVisit>& visits);

// The LIKE pattern (escape character "\") that finds the query anywhere: only
// "%" is escaped, so "_" stays a one-character wildcard and a backslash in the
// query escapes the character after it.
std::string history_contains_pattern(std::string_view query);

// Records a visit now and raises the URL's summary row: an empty title keeps
// the stored title, a null favicon keeps the stored favicon.
base::Result<void> history_add(const Storage& db, std::string_view url, std::string_view title,
                               const std::optional<std::string>& favicon);
// Counts one typed entry; a new summary row gets `last_visit` now, an existing
// one keeps it.
base::Result<void> history_mark_typed(const Storage& db, std::string_view url);
// Replaces the title and favicon of an existing summary row; a null value keeps its column.
base::Result<void> history_update_meta(const Storage& db, std::string_view url,
                                       const std::optional<std::string>& title,
                                       const std::optional<std::string>& favicon);

// Summary rows by frecency, highest first: (visits + 3 × typed entries) divided
// by (age of the last visit in days + 1). A negative limit means all rows.
base::Result<std::vector<TopSite>> history_top(const Storage& db, int64_t limit);
// The same ranking over rows whose URL or title contains the query.
base::Result<std::vector<TopSite>> history_search(const Storage& db, std::string_view query, int64_t limit);
// Visits newest first whose URL or own title contains the query (all when null).
base::Result<std::vector<HistoryVisit>> history_recent(const Storage& db, int64_t limit, int64_t offset,
                                                       const std::optional<std::string>& query);

// Removes one visit; the summary row and the page text stay.
base::Result<void> history_delete_visit(const Storage& db, int64_t id);
// Removes the URL's visits, summary row and page text.
base::Result<void> history_delete_url(const Storage& db, std::string_view url);
// Removes the visits at or after `since_ms` (all without it), then the summary
// rows and page text of URLs left without a visit.
base::Result<void> history_clear(const Storage& db, std::optional<int64_t> since_ms);

}  // namespace storage
