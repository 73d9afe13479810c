// The "order" key of flex items and the stable sort by it.
#include <algorithm>
#include <limits>

#include "base/unicode.h"
#include "layout/block_layout.h"
#include "layout/flex.h"
#include "words/decimal_integer.h"

namespace layout {

namespace {

// An optional "+" or "-" and decimal digits that fit 32 bits; else 0.
std::int32_t order_value(std::string_view text) {
  auto v = words::parse_signed_decimal(text);
  if (!v || *v < std::numeric_limits<std::int32_t>::min() || *v > std::numeric_limits<std::int32_t>::max()) return 0;
  return static_cast<std::int32_t>(*v);
}

}  // namespace

std::int32_t flex_order_key(std::span<const LayoutBox> items, const css::StyleTable& styles, std::size_t index) {
  if (index >= items.size()) return 0;
  const css::ComputedStyle* style = style_of(styles, items[index]);
  if (!style) return 0;
  auto order = style->get(css::PropertyId::kOrder);
  if (!order) return 0;
  return order_value(base::trim_white_space(*order));
}

void sort_flex_items(std::vector<std::size_t>& order, std::span<const LayoutBox> items,
                     const css::StyleTable& styles) {
  auto by_key = [&](std::size_t a, std::size_t b) {
    return flex_order_key(items, styles, a) < flex_order_key(items, styles, b);
  };
  // Most containers set no order: one scan finds the list already in order.
  if (std::is_sorted(order.begin(), order.end(), by_key)) return;
  std::stable_sort(order.begin(), order.end(), by_key);
}

}  // namespace layout
