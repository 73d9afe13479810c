// Height-like size values and the aspect-ratio value.
#include <string_view>

#include "base/unicode.h"
#include "layout/block_layout.h"
#include "layout/length.h"
#include "lib/length_context_cell.h"

namespace layout {

// Turns height-like values into pixels and aspect-ratio text into one width-over-height number.
// Both functions answer nullopt for "auto" and for text they cannot read, so a caller has a single
// "no value" case to handle.
std::optional<float> resolve_size(std::optional<std::string_view> value, float font_size,
                                  std::optional<float> base) {
  if (!value) return std::nullopt;
  std::string_view t = base::trim_white_space(*value);
  if (t.empty() || t == "auto") return std::nullopt;
  if (t.starts_with("calc(") || t.starts_with("min(") || t.starts_with("max(") || t.starts_with("clamp("))
    return eval_calc(t, font_size, base ? *base : viewport_size().second);
  // A percentage without a base counts as no value, whereas the math functions above fall back to
  // the viewport height. With a base of 400, "25%" gives 100.
  if (t.ends_with('%')) {
    if (!base) return std::nullopt;
    auto n = parse_trimmed_number(t.substr(0, t.size() - 1));
    if (!n) return std::nullopt;
    return *base * *n / 100.0f;
  }
  return dimension_px(t, font_size);
}

std::optional<float> parse_aspect_ratio(std::string_view text) {
  std::string_view t = base::trim_white_space(text);
  if (t == "auto") return std::nullopt;
  if (size_t slash = t.find('/'); slash != std::string_view::npos) {
    auto a = parse_trimmed_number(t.substr(0, slash));
    auto b = parse_trimmed_number(t.substr(slash + 1));
    // Written as !(x > 0) so that NaN is refused along with zero and negatives; "16/9" gives about
    // 1.78.
    if (!a || !b || !(*a > 0) || !(*b > 0)) return std::nullopt;
    return *a / *b;
  }
  auto n = parse_trimmed_number(t);
  if (!n || !(*n > 0)) return std::nullopt;
  return n;
}

}  // namespace layout
