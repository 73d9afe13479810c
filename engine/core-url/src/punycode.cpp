// Punycode encoding, RFC 3492 §6.3 with the parameters of §5.
#include <cstdint>
#include <limits>

#include "url/domain.h"

namespace url {

namespace {

constexpr uint32_t kBase = 36, kTmin = 1, kTmax = 26, kSkew = 38, kDamp = 700;
constexpr uint32_t kInitialBias = 72, kInitialN = 0x80;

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

}  // namespace

std::optional<std::string> punycode_encode(std::u32string_view label) {
  constexpr uint32_t kMax = std::numeric_limits<uint32_t>::max();
  std::string out;
  for (char32_t c : label)
    if (c < 0x80) out.push_back(static_cast<char>(c));
  const uint32_t b = static_cast<uint32_t>(out.size());
  if (b > 0) out.push_back('-');

  uint32_t n = kInitialN, delta = 0, bias = kInitialBias, h = b;
  const uint64_t length = label.size();
  while (h < length) {
    uint32_t m = kMax;
    for (char32_t c : label)
      if (c >= n && c < m) m = c;
    uint64_t step = static_cast<uint64_t>(m - n) * (h + 1);
    if (step > kMax - delta) return std::nullopt;
    delta += static_cast<uint32_t>(step);
    n = m;
    for (char32_t c : label) {
      if (c < n) {
        if (delta == kMax) return std::nullopt;
        ++delta;
      } else if (c == n) {
        write_variable_length(out, delta, bias);
        bias = adapt(delta, h + 1, h == b);
        delta = 0;
        ++h;
      }
    }
    if (delta == kMax) return std::nullopt;
    ++delta;
    ++n;
  }
  return out;
}

}  // namespace url
