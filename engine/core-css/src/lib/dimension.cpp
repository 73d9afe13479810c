// Dimension texts (CSS Values 4 §5: numbers and their units; §6: distance,
// font-relative and viewport-percentage units), read without a context.
#include "css/dimension.h"

#include <bit>
#include <cstdint>
#include <optional>

#include "base/unicode.h"
#include "css/length.h"
#include "css/shared_text.h"

namespace css {

namespace {

bool starts_math_function(std::string_view t) {
  return t.starts_with("calc(") || t.starts_with("min(") || t.starts_with("max(") || t.starts_with("clamp(");
}

// The number before a unit suffix of `suffix_len` bytes, white space trimmed.
Dimension with_suffix(std::string_view t, std::size_t suffix_len, DimensionKind kind) {
  auto n = parse_number(base::trim_white_space(t.substr(0, t.size() - suffix_len)), true);
  return n ? Dimension{kind, *n} : Dimension{};
}

// "16px": up to six digits and "px", the form computed lengths take most
// often. Such a whole number is exact as a float, as the general parse gives it.
std::optional<float> small_whole_px(std::string_view t) {
  if (t.size() < 3 || t.size() > 8 || !t.ends_with("px")) return std::nullopt;
  std::uint32_t n = 0;
  for (char c : t.substr(0, t.size() - 2)) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint32_t>(c - '0');
  }
  return static_cast<float>(n);
}

}  // namespace

Dimension parse_dimension(std::string_view text) {
  using K = DimensionKind;
  std::string_view t = base::trim_white_space(text);
  if (auto px = small_whole_px(t)) return {K::kPx, *px};
  if (starts_math_function(t)) return {K::kMath, 0};
  if (t.ends_with('%')) return with_suffix(t, 1, K::kPercent);
  if (auto whole = parse_number(t, true)) return *whole == 0.0f ? Dimension{K::kPx, 0.0f} : Dimension{};
  if (t.ends_with("px")) return with_suffix(t, 2, K::kPx);
  if (auto absolute = parse_length(t)) return {K::kPx, *absolute};
  if (t.size() >= 3 && t.ends_with("rem")) return with_suffix(t, 3, K::kRem);
  if (t.ends_with("ex") || t.ends_with("ch")) return with_suffix(t, 2, K::kExOrCh);
  if (t.ends_with("em")) return with_suffix(t, 2, K::kEm);
  if (t.ends_with("vw")) return with_suffix(t, 2, K::kVw);
  if (t.ends_with("vh")) return with_suffix(t, 2, K::kVh);
  if (t.size() >= 4 && t.ends_with("vmin")) return with_suffix(t, 4, K::kVmin);
  if (t.size() >= 4 && t.ends_with("vmax")) return with_suffix(t, 4, K::kVmax);
  return {};
}

namespace {

constexpr std::uint64_t kParsedBit = std::uint64_t{1} << 40;

}  // namespace

Dimension SharedText::dimension() const {
  std::uint64_t bits = block_->parsed.load(std::memory_order_relaxed);
  if (bits == 0) {
    const Dimension d = parse_dimension(block_->text);
    bits = kParsedBit | (std::uint64_t{static_cast<std::uint8_t>(d.kind)} << 32) | std::bit_cast<std::uint32_t>(d.number);
    block_->parsed.store(bits, std::memory_order_relaxed);
  }
  return {static_cast<DimensionKind>((bits >> 32) & 0xff), std::bit_cast<float>(static_cast<std::uint32_t>(bits))};
}

}  // namespace css
