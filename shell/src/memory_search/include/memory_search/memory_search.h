#pragma once
// Memory search: where the user read about something. Pages of the page text
// index matching the query's words, ranked by relevance, recency, engagement
// and host affinity.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "memory_search/scoring.h"
#include "storage/storage.h"

namespace memory_search {

struct Filters {
  std::optional<int64_t> since;  // inclusive, epoch ms
  std::optional<int64_t> until;  // inclusive, epoch ms
  std::optional<std::string> host;
  bool highlighted_only = false;
  bool operator==(const Filters&) const = default;
};

struct MemoryHit {
  std::string url;
  std::string title;
  std::string snippet;
  std::optional<std::string> favicon;
  int64_t visited_at = 0;
  std::string host;
  float score = 0;
  MemoryDims dims;
  std::string why;
  // {"url":…,"title":…,"snippet":…,"favicon":…,"visitedAt":…,"host":…,"score":…,
  //  "dims":{"relevance":…,"recency":…,"engagement":…,"affinity":…},"why":…}
  std::string serialize() const;
};

std::string serialize(const std::vector<MemoryHit>& hits);

// Highest score first by the total order of 32-bit reals; equal scores keep
// their order.
void sort_by_score(std::vector<MemoryHit>& hits);

// The best `limit` hits. A query without letters or digits gives an empty
// list without touching the database; a search statement that cannot be
// prepared gives an empty list; only a bind failure is an error.
base::Result<std::vector<MemoryHit>> memory_search(const storage::Storage& db, std::string_view query, int64_t limit,
                                                   const std::optional<Weights>& weights, const Filters& filters);

}  // namespace memory_search
