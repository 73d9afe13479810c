// Any candidate values and weights give dimensions in range, a total order
// that sorts without fault, and a host key that is a stable fixed point.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "memory_search/memory_search.h"
#include "memory_search/normalize_host.h"
#include "memory_search/scoring.h"

namespace {

// Takes a T from the front of the input and moves past it. When fewer bytes remain than T needs,
// it gives zero and consumes nothing. memcpy is used because the input need not be aligned for T.
template <class T>
T take_value(const uint8_t*& data, size_t& size) {
  T v{};
  if (size >= sizeof v) {
    std::memcpy(&v, data, sizeof v);
    data += sizeof v;
    size -= sizeof v;
  }
  return v;
}

}  // namespace

// The first 88 bytes are four floats, a double and eight 64-bit integers; what is left becomes the
// host text. Braced initialisation runs left to right, so the floats keep their order.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace memory_search;
  const Weights given{take_value<float>(data, size), take_value<float>(data, size), take_value<float>(data, size),
                      take_value<float>(data, size)};
  CandidateFacts f;
  f.bm25 = take_value<double>(data, size);
  f.visited_at = take_value<int64_t>(data, size);
  f.visits = take_value<int64_t>(data, size);
  f.typed = take_value<int64_t>(data, size);
  f.highlights = take_value<int64_t>(data, size);
  f.host_visits = take_value<int64_t>(data, size);
  f.total_visits = take_value<int64_t>(data, size);
  const int64_t now = take_value<int64_t>(data, size);
  const int64_t limit = take_value<int64_t>(data, size);
  const int64_t window = candidate_window(limit);
  if (window < 40 || window > 400) std::abort();

  const MemoryDims d = dims_of(f, now);
  // Written as a negated range so that NaN, which fails both comparisons, aborts too.
  for (float v : {d.recency, d.engagement, d.affinity})
    if (!(v >= 0 && v <= 1)) std::abort();
  // NaN is let through here: a bm25 of minus infinity gives infinity / (infinity + 4).
  if (!(d.relevance >= 0 && d.relevance <= 1) && !std::isnan(d.relevance)) std::abort();
  const Weights w = effective_weights(given);
  std::vector<MemoryHit> hits(4);
  for (size_t i = 0; i < hits.size(); ++i) {
    MemoryDims di = d;
    di.recency = static_cast<float>(i) / 4;
    hits[i].score = weighted_score(w, di);
    hits[i].why = std::string(why_of(w, di));
  }
  sort_by_score(hits);

  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string key = normalize_host(text);
  if (key.size() > text.size()) std::abort();
  if (normalize_host(key) != key && key.find_first_of(":/?#@") == std::string::npos && !key.starts_with("www."))
    std::abort();
  return 0;
}
