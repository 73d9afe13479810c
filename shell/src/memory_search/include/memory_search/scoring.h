#pragma once
// The four dimensions of a memory-search hit and how they mix into its score:
// pure functions of the candidate's values, all in 32-bit reals.
#include <cstdint>
#include <optional>
#include <string_view>

namespace memory_search {

struct Weights {
  float relevance = 0.55f;
  float recency = 0.2f;
  float engagement = 0.17f;
  float affinity = 0.08f;
  bool operator==(const Weights&) const = default;
};

struct MemoryDims {
  float relevance = 0;
  float recency = 0;
  float engagement = 0;
  float affinity = 0;
  bool operator==(const MemoryDims&) const = default;
};

// What a candidate row and the visit totals say about one page.
struct CandidateFacts {
  double bm25 = 0;  // FTS5 bm25: at most 0 for a match, lower is better
  int64_t visited_at = 0;
  int64_t visits = 0;
  int64_t typed = 0;
  int64_t highlights = 0;
  int64_t host_visits = 0;
  int64_t total_visits = 0;
};

// The given weights divided by their sum, or the defaults when none are given
// or the sum is at most the 32-bit machine epsilon.
Weights effective_weights(const std::optional<Weights>& given);

// limit × 8 (saturating), raised to 40 and cut to 400.
int64_t candidate_window(int64_t limit);

float relevance_of(double bm25);
// A half-life of 14 days; a read at or after `now` is 1.
float recency_of(int64_t visited_at, int64_t now);
float engagement_of(int64_t visits, int64_t typed, int64_t highlights);
float affinity_of(int64_t host_visits, int64_t total_visits);
MemoryDims dims_of(const CandidateFacts& facts, int64_t now);

float weighted_score(const Weights& w, const MemoryDims& d);
// The dimension with the largest weighted term; ties go to the earlier one.
std::string_view why_of(const Weights& w, const MemoryDims& d);

// The total order of 32-bit reals (IEEE 754 totalOrder) as a signed key:
// a larger key ranks higher, a NaN with the sign bit clear above every number.
int32_t total_order_key(float v);

}  // namespace memory_search
