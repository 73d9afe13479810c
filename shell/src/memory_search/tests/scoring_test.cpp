// The pure parts of memory search: windows, weights, dimensions, why, host keys.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "memory_search/memory_search.h"
#include "memory_search/normalize_host.h"
#include "memory_search/scoring.h"

namespace {

using memory_search::MemoryDims;
using memory_search::Weights;

TEST(MemoryScoring, CandidateWindows) {
  // 3 × 8 = 24 is raised to 40, 50 × 8 meets the upper bound exactly and 60 × 8 = 480 is cut.
  // INT64_MAX / 8 + 1 is the smallest positive limit whose product overflows.
  const std::pair<int64_t, int64_t> cases[] = {{3, 40},   {10, 80},  {50, 400}, {60, 400},
                                               {0, 40},   {-5, 40},  {INT64_MAX, 400},
                                               {INT64_MIN, 40}, {INT64_MAX / 8 + 1, 400}};
  for (auto [limit, window] : cases) EXPECT_EQ(memory_search::candidate_window(limit), window) << limit;
}

TEST(MemoryScoring, EffectiveWeights) {
  const Weights defaults;
  EXPECT_EQ(memory_search::effective_weights(std::nullopt), defaults);
  EXPECT_EQ(memory_search::effective_weights(Weights{0, 0, 0, 0}), defaults);
  EXPECT_EQ(memory_search::effective_weights(Weights{1e-8f, 1e-8f, 0, 0}), defaults);
  // A sum equal to the epsilon still gives the defaults; it has to be greater.
  EXPECT_EQ(memory_search::effective_weights(Weights{1.1920929e-7f, 0, 0, 0}), defaults);
  EXPECT_EQ(memory_search::effective_weights(Weights{1, -2, 0, 0}), defaults);
  EXPECT_EQ(memory_search::effective_weights(Weights{2, 2, 0, 0}), (Weights{0.5f, 0.5f, 0, 0}));
  // The defaults sum to exactly 1 in 32-bit reals, so they stay as they are.
  EXPECT_EQ(memory_search::effective_weights(defaults), defaults);
  // Only the sum has to be positive. The negative weight is kept and scaled with the rest: -1 / 2
  // and 3 / 2.
  EXPECT_EQ(memory_search::effective_weights(Weights{-1, 3, 0, 0}), (Weights{-0.5f, 1.5f, 0, 0}));
}

TEST(MemoryScoring, Recency) {
  constexpr int64_t now = 1'700'000'000'000, day = 86'400'000;
  EXPECT_EQ(memory_search::recency_of(now + 5000, now), 1.0f);
  EXPECT_EQ(memory_search::recency_of(now, now), 1.0f);
  // Exact equality holds because 14 and 28 days in milliseconds fit a float exactly, so the
  // exponents are exactly -1 and -2.
  EXPECT_EQ(memory_search::recency_of(now - 14 * day, now), 0.5f);
  EXPECT_EQ(memory_search::recency_of(now - 28 * day, now), 0.25f);
  // The difference overflows 64 bits and is replaced by the largest age, whose power of two
  // underflows to 0.
  EXPECT_EQ(memory_search::recency_of(INT64_MIN, INT64_MAX), 0.0f);
}

TEST(MemoryScoring, EngagementAndAffinity) {
  EXPECT_EQ(memory_search::engagement_of(0, 0, 0), 0.0f);
  EXPECT_EQ(memory_search::engagement_of(-3, -1, 0), 0.0f);
  // 4 / (4 + 4) and 2 / (2 + 2) are both one half, so the result is 0.45 × 0.5 + 0.25 × 0.5 =
  // 0.35.
  EXPECT_FLOAT_EQ(memory_search::engagement_of(4, 0, 2), 0.35f);
  EXPECT_FLOAT_EQ(memory_search::engagement_of(0, 2, 0), 0.15f);
  EXPECT_LE(memory_search::engagement_of(INT64_MAX, INT64_MAX, INT64_MAX), 1.0f);
  // A total of 0 returns early, before the division.
  EXPECT_EQ(memory_search::affinity_of(50, 0), 0.0f);
  EXPECT_EQ(memory_search::affinity_of(50, 200), 0.5f);
  EXPECT_EQ(memory_search::affinity_of(0, 200), 0.0f);
  // A host with more visits than the total has a share of 2, and its root is cut to 1.
  EXPECT_EQ(memory_search::affinity_of(400, 200), 1.0f);
}

TEST(MemoryScoring, WorkedExample) {
  constexpr int64_t now = 1'700'000'000'000;
  // In field order: bm25 -6, read just now, 4 visits, none typed, 2 highlights, and 50 of 200
  // visits on the host. The score is 0.33 + 0.2 + 0.0595 + 0.04 = 0.6295.
  const memory_search::CandidateFacts facts{-6.0, now, 4, 0, 2, 50, 200};
  const MemoryDims d = memory_search::dims_of(facts, now);
  EXPECT_FLOAT_EQ(d.relevance, 0.6f);
  EXPECT_EQ(d.recency, 1.0f);
  EXPECT_FLOAT_EQ(d.engagement, 0.35f);
  EXPECT_EQ(d.affinity, 0.5f);
  const Weights w = memory_search::effective_weights(std::nullopt);
  const float score = memory_search::weighted_score(w, d);
  EXPECT_NEAR(score, 0.6295f, 1e-6f);
  // Exact equality fixes the order of the additions too, since regrouping a float sum can change
  // its last bit.
  EXPECT_EQ(score, ((0.55f * d.relevance + 0.2f * 1.0f) + 0.17f * d.engagement) + 0.08f * 0.5f);
  EXPECT_EQ(memory_search::why_of(w, d), "relevance");
  EXPECT_EQ(memory_search::relevance_of(1.5), 0.0f);  // a positive bm25 is no match quality
}

TEST(MemoryScoring, WhyTies) {
  // The first two cases tie from the start, the second with every term 0, and relevance wins as
  // the earliest. In the next two the tie is between later terms, and the earlier of those wins.
  // In the last the weight decides: 0.7 × 0.3 beats 0.1 × 0.3.
  struct Case {
    Weights w;
    MemoryDims d;
    const char* why;
  } cases[] = {
      {{0.5f, 0.5f, 0, 0}, {0.4f, 0.4f, 0.1f, 0.1f}, "relevance"},
      {{0.25f, 0.25f, 0.25f, 0.25f}, {0, 0, 0, 0}, "relevance"},
      {{0.25f, 0.25f, 0.25f, 0.25f}, {0.1f, 0.2f, 0.2f, 0.1f}, "recency"},
      {{0.25f, 0.25f, 0.25f, 0.25f}, {0.1f, 0.2f, 0.3f, 0.3f}, "engagement"},
      {{0.1f, 0.1f, 0.1f, 0.7f}, {0.1f, 0.2f, 0.3f, 0.3f}, "affinity"},
  };
  for (const Case& c : cases) EXPECT_EQ(memory_search::why_of(c.w, c.d), c.why);
}

TEST(MemoryScoring, SortByTotalOrderIsStable) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<memory_search::MemoryHit> hits;
  // Each hit's url is its index here, so the expected string reads as the order: NaN, 1.0, the two
  // 0.5 in input order, 0.0, -0.0, -1.0, and the NaN with its sign bit set at the end.
  const float scores[] = {0.5f, nan, -nan, 0.5f, -0.0f, 0.0f, 1.0f, -1.0f};
  for (size_t i = 0; i < std::size(scores); ++i) {
    memory_search::MemoryHit h;
    h.url = std::to_string(i);
    h.score = scores[i];
    hits.push_back(h);
  }
  memory_search::sort_by_score(hits);
  std::string order;
  for (const auto& h : hits) order += h.url;
  EXPECT_EQ(order, "16035472");
}

TEST(NormalizeHost, Keys) {
  const std::pair<const char*, const char*> cases[] = {
      {"https://user:pw@www.www.Example.COM:8443/path?q=1#frag", "example.com"},
      {"HTTP://WWW.Example.com/", "www.example.com"},
      {"example.com:80", "example.com"},
      {"https://news.example.com/a", "news.example.com"},
      {"file:///home/u/a.html", ""},
      {"intranet", "intranet"},
      {"a@b@c.test", "c.test"},
      {"https://h.test#x@y", "h.test"},
      {"", ""},
      {"www.", ""},
      {"ombrix://history", "history"},
      {"https://\u00c9x.test/", "\u00c9x.test"},
  };
  for (auto [url, key] : cases) EXPECT_EQ(memory_search::normalize_host(url), key) << url;
}

}  // namespace
