// Punycode encoding, RFC 3492 §6.3 with the parameters of §5.
//
// The RFC's loop passes over the whole label once per distinct code point,
// which is quadratic in the label; a hostile host text can be very long. The
// same output is computed here from the positions of each code point value:
// the number of smaller code points between two occurrences comes from a
// Fenwick tree over the label, so the work is O(n log n).
#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "url/domain.h"

namespace url {

namespace {

constexpr uint32_t kBase = 36, kTmin = 1, kTmax = 26, kSkew = 38, kDamp = 700;
constexpr uint32_t kInitialBias = 72, kInitialN = 0x80;
constexpr uint32_t kMax = std::numeric_limits<uint32_t>::max();

// RFC 3492 §6.1.
uint32_t adapt(uint32_t delta, uint32_t numpoints, bool first_time) {
  delta = first_time ? delta / kDamp : delta / 2;
  delta += delta / numpoints;
  uint32_t k = 0;
  while (delta > ((kBase - kTmin) * kTmax) / 2) {
    delta /= kBase - kTmin;
    k += kBase;
  }
  return k + (kBase - kTmin + 1) * delta / (delta + kSkew);
}

char encode_digit(uint32_t d) { return static_cast<char>(d < 26 ? 'a' + d : '0' + (d - 26)); }

// RFC 3492 §6.3: delta as a generalised variable-length integer.
void write_variable_length(std::string& out, uint32_t delta, uint32_t bias) {
  uint32_t q = delta;
  for (uint32_t k = kBase;; k += kBase) {
    uint32_t t = k <= bias ? kTmin : (k >= bias + kTmax ? kTmax : k - bias);
    if (q < t) break;
    out.push_back(encode_digit(t + (q - t) % (kBase - t)));
    q = (q - t) / (kBase - t);
  }
  out.push_back(encode_digit(q));
}

// Counts of marked positions (the code points already smaller than n).
class PositionCounts {
 public:
  explicit PositionCounts(size_t size) : tree_(size + 1, 0) {}
  void mark(size_t position) {
    for (size_t i = position + 1; i < tree_.size(); i += i & (~i + 1)) ++tree_[i];
  }
  // Marked positions in [0, end).
  uint64_t before(size_t end) const {
    uint64_t sum = 0;
    for (size_t i = end; i > 0; i -= i & (~i + 1)) sum += tree_[i];
    return sum;
  }

 private:
  std::vector<uint32_t> tree_;
};

// delta += amount, failing past 2^32 - 1 as the RFC's unsigned arithmetic does.
bool add(uint32_t& delta, uint64_t amount) {
  if (amount > kMax - delta) return false;
  delta += static_cast<uint32_t>(amount);
  return true;
}

}  // namespace

std::optional<std::string> punycode_encode(std::u32string_view label) {
  std::string out;
  PositionCounts smaller(label.size());
  std::vector<std::pair<char32_t, size_t>> extended;  // (code point, position), non-basic only
  for (size_t i = 0; i < label.size(); ++i) {
    if (label[i] < 0x80) {
      out.push_back(static_cast<char>(label[i]));
      smaller.mark(i);
    } else {
      extended.emplace_back(label[i], i);
    }
  }
  const uint32_t b = static_cast<uint32_t>(out.size());
  if (b > 0) out.push_back('-');
  std::sort(extended.begin(), extended.end());

  uint32_t n = kInitialN, delta = 0, bias = kInitialBias, h = b;
  for (size_t group = 0; group < extended.size();) {
    const char32_t m = extended[group].first;
    size_t group_end = group;
    while (group_end < extended.size() && extended[group_end].first == m) ++group_end;

    // The skip from n to m over h + 1 insertion points.
    if (!add(delta, static_cast<uint64_t>(m - n) * (h + 1))) return std::nullopt;
    n = m;
    // One pass over the label: smaller code points count, each occurrence of m is written.
    size_t from = 0;
    for (size_t k = group; k < group_end; ++k) {
      const size_t position = extended[k].second;
      if (!add(delta, smaller.before(position) - smaller.before(from))) return std::nullopt;
      write_variable_length(out, delta, bias);
      bias = adapt(delta, h + 1, h == b);
      delta = 0;
      ++h;
      from = position + 1;
    }
    if (!add(delta, smaller.before(label.size()) - smaller.before(from))) return std::nullopt;
    for (size_t k = group; k < group_end; ++k) smaller.mark(extended[k].second);
    if (!add(delta, 1)) return std::nullopt;
    ++n;
    group = group_end;
  }
  return out;
}

}  // namespace url
