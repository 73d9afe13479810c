// Sibling painting order by z-index (CSS 2 §9.9.1, within one parent only:
// no descendant is lifted out of its parent's subtree).
#include "paint/stacking.h"

#include <algorithm>
#include <numeric>
#include <string_view>

#include "color/css_text.h"
#include "css/computed_style.h"

namespace paint {

namespace {

// An optional sign and ASCII digits, within 32 bits.
std::optional<std::int32_t> read_z_index(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  // At most one sign is taken off, so "+-3" fails the digit test below, and a lone sign leaves an
  // empty text that is refused.
  if (!text.empty() && (text.front() == '+' || negative)) text.remove_prefix(1);
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  std::int64_t value = 0;
  for (char c : text) {
    value = value * 10 + (c - '0');
    // The bound is one above the largest 32-bit value so that "-2147483648" can pass; the same
    // digits without a minus are refused after the sign is applied. Testing at each digit also
    // keeps a very long text from overflowing the 64-bit value.
    if (value > 2147483648LL) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > 2147483647LL) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

}  // namespace

// z-index counts only for the four positioned values. No style, another position, or a z-index
// that is not an integer, such as "auto", gives 0, the same key as an explicit 0.
std::int32_t stacking_key_of_style(const css::ComputedStyle* style) {
  if (!style) return 0;
  auto position = style->get(css::PropertyId::kPosition);
  if (!position) return 0;
  const std::string_view p = trim_css(*position);
  if (p != "fixed" && p != "sticky" && p != "absolute" && p != "relative") return 0;
  auto z = style->get(css::PropertyId::kZIndex);
  if (!z) return 0;
  return read_z_index(trim_css(*z)).value_or(0);
}

std::int32_t stacking_key(const css::StyleTable& styles, const layout::LayoutBox& parent, std::size_t index) {
  const layout::LayoutBox& child = parent.children.at(index);
  // A box without a node has no style to look up and sorts with the unkeyed siblings.
  if (!child.node) return 0;
  auto style = styles.find(*child.node);
  return style == styles.end() ? 0 : stacking_key_of_style(&style->second);
}

std::vector<std::size_t> stacking_order_of_keys(const std::vector<std::int32_t>& keys) {
  std::vector<std::size_t> order(keys.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Stability keeps siblings with equal keys in document order, later ones painting over earlier
  // ones: keys 2, 0, -1, 0 give the order 2, 1, 3, 0.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  return order;
}

std::vector<std::size_t> stacking_order(const css::StyleTable& styles, const layout::LayoutBox& parent) {
  const std::size_t n = parent.children.size();
  std::size_t first_keyed = 0;
  while (first_keyed < n && stacking_key(styles, parent, first_keyed) == 0) ++first_keyed;
  // With no key other than 0, document order is already right and neither keys nor a sort are
  // needed.
  if (first_keyed == n) {
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    return order;
  }
  std::vector<std::int32_t> keys(n);
  // Entries before `first_keyed` keep the 0 they were created with, which the scan above has just
  // found to be their key.
  for (std::size_t i = first_keyed; i < n; ++i) keys[i] = stacking_key(styles, parent, i);
  return stacking_order_of_keys(keys);
}

}  // namespace paint
