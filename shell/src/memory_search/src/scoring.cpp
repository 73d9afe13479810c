/*
 * Turns a page's match rank, age, visit counts and highlights into four shares and mixes them into
 * one score. dims_of computes the shares, weighted_score adds them under weights that
 * effective_weights has scaled, and why_of compares the same products to name the strongest.
 * candidate_window sizes the fetch that comes before scoring, and total_order_key gives the scores
 * an order for sorting afterwards. The functions share no state.
 */
#include "memory_search/scoring.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace memory_search {

namespace {

constexpr float kWeightSumEpsilon = 1.1920929e-7f;
constexpr int64_t kWindowFactor = 8, kWindowMin = 40, kWindowMax = 400;
constexpr float kDayMs = 86400000.0f;
constexpr float kHalfLifeDays = 14.0f;

// a / (a + k) for a count above 0, else 0.
float saturating_share(int64_t count, float k) {
  if (count <= 0) return 0;
  const float c = static_cast<float>(count);
  return c / (c + k);
}

}  // namespace

Weights effective_weights(const std::optional<Weights>& given) {
  const Weights defaults;
  if (!given) return defaults;
  const float sum = ((given->relevance + given->recency) + given->engagement) + given->affinity;
  // The negated comparison also sends a NaN sum to the defaults.
  if (!(sum > kWeightSumEpsilon)) return defaults;
  return Weights{given->relevance / sum, given->recency / sum, given->engagement / sum, given->affinity / sum};
}

int64_t candidate_window(int64_t limit) {
  int64_t window = 0;
  // An overflowing product takes the sign of limit, so the clamp still ends at 400 or 40.
  if (__builtin_mul_overflow(limit, kWindowFactor, &window))
    window = limit > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  return std::clamp(window, kWindowMin, kWindowMax);
}

float relevance_of(double bm25) {
  // Flips the sign so that better matches are larger: -6 gives 6 / (6 + 4) = 0.6, and a positive
  // bm25 gives 0.
  const float r = std::max(0.0f, -static_cast<float>(bm25));
  return r / (r + 4.0f);
}

float recency_of(int64_t visited_at, int64_t now) {
  int64_t age = 0;
  // If the difference does not fit, a read in the past gets the largest age and one in the future
  // a negative age, which scores 1.
  if (__builtin_sub_overflow(now, visited_at, &age)) age = now > visited_at ? std::numeric_limits<int64_t>::max() : -1;
  if (age <= 0) return 1.0f;
  const float days = static_cast<float>(age) / kDayMs;
  return std::exp2(-days / kHalfLifeDays);
}

// The factors add up to 1, so large counts approach 1.
float engagement_of(int64_t visits, int64_t typed, int64_t highlights) {
  const float e = 0.45f * saturating_share(visits, 4.0f) + 0.3f * saturating_share(typed, 2.0f) +
                  0.25f * saturating_share(highlights, 2.0f);
  return std::min(1.0f, std::max(0.0f, e));
}

// The square root lifts small shares: 50 of 200 visits is 0.25 and scores 0.5.
float affinity_of(int64_t host_visits, int64_t total_visits) {
  if (total_visits < 1) return 0;
  const float share = static_cast<float>(host_visits) / static_cast<float>(total_visits);
  return std::min(1.0f, std::sqrt(std::max(0.0f, share)));
}

MemoryDims dims_of(const CandidateFacts& f, int64_t now) {
  return MemoryDims{relevance_of(f.bm25), recency_of(f.visited_at, now), engagement_of(f.visits, f.typed, f.highlights),
                    affinity_of(f.host_visits, f.total_visits)};
}

float weighted_score(const Weights& w, const MemoryDims& d) {
  return ((w.relevance * d.relevance + w.recency * d.recency) + w.engagement * d.engagement) + w.affinity * d.affinity;
}

std::string_view why_of(const Weights& w, const MemoryDims& d) {
  const float terms[] = {w.relevance * d.relevance, w.recency * d.recency, w.engagement * d.engagement,
                         w.affinity * d.affinity};
  static constexpr std::string_view kNames[] = {"relevance", "recency", "engagement", "affinity"};
  size_t best = 0;
  for (size_t i = 1; i < 4; ++i)
    if (terms[i] > terms[best]) best = i;
  return kNames[best];
}

int32_t total_order_key(float v) {
  // After the flip -0.0 becomes -1, directly below the 0 of +0.0, and larger negative magnitudes
  // fall further down.
  const int32_t bits = std::bit_cast<int32_t>(v);
  // Negative reals order backwards in their bit pattern: flip all but the sign.
  return bits < 0 ? bits ^ 0x7fffffff : bits;
}

}  // namespace memory_search
