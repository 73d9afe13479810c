#pragma once
// Rewind search: full-text search over the text of the pages the user read,
// and forgetting a page's text again.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "storage/storage.h"

namespace storage {

struct RewindHit {
  std::string url;
  std::string title;
  std::string snippet;  // body excerpt, matches between ‹ and ›, cuts marked …
  std::optional<std::string> favicon;
  int64_t visited_at = 0;
  bool operator==(const RewindHit&) const = default;
  // {"url":…,"title":…,"snippet":…,"favicon":…,"visitedAt":…}
  std::string to_json() const;
};

std::string to_json(const std::vector<RewindHit>& hits);

// Pages whose title or body hold every word of the query, best bm25 rank
// first, at most `limit` (a negative limit means all). A query without letters
// or digits gives an empty list without touching the database. A statement
// that cannot be prepared gives an empty list; a bind failure its error text.
base::Result<std::vector<RewindHit>> rewind_search(const Storage& db, std::string_view query, int64_t limit);
// Forgets the page text of the URL; history and highlights stay. Never fails.
void rewind_delete(const Storage& db, std::string_view url);

}  // namespace storage
