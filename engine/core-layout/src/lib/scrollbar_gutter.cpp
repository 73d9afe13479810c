// The room a box keeps for its scrollbars. A box whose overflow is `scroll`
// in an axis always shows that axis's scrollbar, and the scrollbar sits
// between the inner border edge and the outer padding edge (CSS Overflow 3
// §3): the content box and the padding box that positioned descendants use
// shrink by its thickness, and intrinsic sizes grow by it. `auto` keeps no
// room until the content overflows, which this engine does not measure.
// The vertical scrollbar stands at the inline end (the left side in
// right-to-left boxes, as browsers place it); the horizontal one at the bottom.
// A drawing of a window paints no scrollbars (its viewport's take no room
// either), as headless browsers' screenshots hide them: while one is made,
// boxes keep no room for scrollbars it would not show.
#include "lib/scrollbar_gutter.h"

#include <string_view>
#include <vector>

#include "base/ascii.h"
#include "base/unicode.h"
#include "block/style_lookup.h"
#include "css/computed_style.h"
#include "layout/length.h"

namespace layout {

bool has_overflow_value(const css::ComputedStyle& style) {
  return style.get(css::PropertyId::kOverflow) || style.get(css::PropertyId::kOverflowX) ||
         style.get(css::PropertyId::kOverflowY);
}

namespace {

// Overflow applies to block containers, flex and grid containers; inline
// boxes, table parts and boxless elements keep no scrollbar.
bool keeps_scrollbars(std::string_view display) {
  display = base::trim_white_space(display);
  if (display.empty() || display == "inline" || display == "contents" || display == "none") return false;
  return !display.starts_with("table") && display != "inline-table";
}

// The axis's value: its longhand, else the shorthand's first (x) or second
// (y, defaulting to the first) word.
std::string_view axis_overflow(const css::ComputedStyle& style, bool vertical_bar) {
  if (auto own = style.get(vertical_bar ? css::PropertyId::kOverflowY : css::PropertyId::kOverflowX))
    return base::trim_white_space(*own);
  auto both = style.get(css::PropertyId::kOverflow);
  if (!both) return {};
  std::string_view v = base::trim_white_space(*both);
  const size_t space = v.find_first_of(" \t\n");
  if (space == std::string_view::npos) return v;
  return vertical_bar ? base::trim_white_space(v.substr(space)) : v.substr(0, space);
}

thread_local bool scrollbars_take_room = true;

}  // namespace

void set_scrollbars_take_room(bool take_room) { scrollbars_take_room = take_room; }

float scrollbar_gutter(const css::ComputedStyle* style, Side side) {
  if (!style || side == kTop || !scrollbars_take_room) return 0;
  const bool horizontal_side = side != kBottom;
  if (!has_overflow_value(*style)) return 0;
  if (axis_overflow(*style, horizontal_side) != "scroll") return 0;
  if (!keeps_scrollbars(style->display())) return 0;
  if (horizontal_side) {
    auto direction = style->get(css::PropertyId::kDirection);
    const bool rtl = direction && base::trim_white_space(*direction) == "rtl";
    if ((side == kLeft) != rtl) return 0;
  }
  return kScrollbarThickness;
}

float scrollbar_gutter(const css::ComputedStyle* style, std::string_view side) {
  if (side == "left") return scrollbar_gutter(style, kLeft);
  if (side == "right") return scrollbar_gutter(style, kRight);
  if (side == "bottom") return scrollbar_gutter(style, kBottom);
  return 0;
}

float scrollbar_room(const css::ComputedStyle* style, bool horizontal) {
  return horizontal ? scrollbar_gutter(style, kLeft) + scrollbar_gutter(style, kRight)
                    : scrollbar_gutter(style, kBottom);
}

namespace {

constexpr std::string_view kSides[4] = {"top", "right", "bottom", "left"};

// Whether any style of the table keeps a scrollbar on a side the boxes
// would move: most pages have none, and then no box needs a visit.
bool any_style_keeps_scrollbars(const css::StyleTable& styles) {
  auto keeps = [](const css::ComputedStyle& style) {
    for (int s = 1; s < 4; ++s)
      if (scrollbar_gutter(&style, kSides[s]) > 0) return true;
    return false;
  };
  // The live index of this table has found the styles with an overflow
  // value already; without one, the table is walked.
  if (const StyleIndexScope* index = active_style_index(); index && index->table() == &styles) {
    for (const css::ComputedStyle* style : index->overflowing())
      if (keeps(*style)) return true;
    return false;
  }
  for (const auto& [key, style] : styles)
    if (has_overflow_value(style) && keeps(style)) return true;
  return false;
}

}  // namespace

void move_scrollbars_into_padding(LayoutBox& root, const css::StyleTable& styles) {
  if (!any_style_keeps_scrollbars(styles)) return;
  std::vector<LayoutBox*> stack{&root};
  while (!stack.empty()) {
    LayoutBox* b = stack.back();
    stack.pop_back();
    for (LayoutBox& c : b->children) stack.push_back(&c);
    if (b->extra_children)
      for (LayoutBox& c : *b->extra_children) stack.push_back(&c);
    if (!b->node || b->text) continue;
    const css::ComputedStyle* style = node_style(styles, *b->node);
    if (!style || !has_overflow_value(*style)) continue;
    for (int s = 1; s < 4; ++s) {
      const float g = scrollbar_gutter(style, kSides[s]);
      if (g > 0 && b->border[s] >= g) {
        b->border[s] -= g;
        b->padding[s] += g;
      }
    }
  }
}

}  // namespace layout
