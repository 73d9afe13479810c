// Flex layout of one container: its values, the item table, the order sort,
// line breaking and the share of the cross space among lines. The line by
// line work is in flex_line_layout.cpp.
#include <algorithm>
#include <cmath>
#include <limits>

#include "base/unicode.h"
#include "block/float_context.h"
#include "css/length.h"
#include "flex/flex_container_state.h"
#include "layout/alignment.h"
#include "layout/block_layout.h"
#include "layout/flex.h"
#include "layout/layout_box.h"
#include "layout/layout_state.h"
#include "layout/length.h"
#include "words/white_space_words.h"

namespace layout {

namespace {

// Flex layout of one container runs in two halves that share a FlexPlan: planning fills a table
// with one row per child, in child order, and breaks the items into lines of child indices;
// placing shares out the cross space and hands the result to place_flex_lines. Container values
// are read first because the item rows resolve against them, and an indefinite main size is summed
// from the finished table before lines are broken. Between the two halves the measured cross sizes
// may be replaced without planning again. Main sizes in the table are outer sizes, so margins are
// already inside them.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Unset gives nullopt, while a value of white space alone gives an empty view; callers that treat
// both as automatic test for each.
std::optional<std::string_view> trimmed_prop(const css::ComputedStyle& s, css::PropertyId id) {
  auto v = s.get(id);
  if (!v) return std::nullopt;
  return base::trim_white_space(*v);
}

// `em` is the font size of the box the style belongs to.
std::optional<float> flex_prop_length(const css::ComputedStyle& s, css::PropertyId id, float em, float base_size) {
  // The result is empty both for an unset property and for a value flex_length can't read, so
  // callers fall back the same way in either case.
  auto v = s.get(id);
  if (!v) return std::nullopt;
  return flex_length(*v, em, base_size);
}

// The measurement lists may be shorter than the child list; an index past the end gives `missing`
// instead of reading out of bounds.
float list_entry(std::span<const float> list, std::size_t i, float missing) {
  return i < list.size() ? list[i] : missing;
}

// NaN passes through unchanged, because NaN < 0 is false.
float non_negative(float v) { return v < 0 ? 0.0f : v; }

FlexContainerValues read_container_values(const LayoutBox& box, const css::ComputedStyle* style) {
  FlexContainerValues c;
  c.em = box.used_font_size();
  if (style) {
    if (auto dir = style->get(css::PropertyId::kFlexDirection)) {
      // A prefix and a suffix test cover the four keywords: "column-reverse" matches both, so it
      // gives a reversed column, while "row-reverse" matches the suffix alone.
      c.row = !(dir->size() >= 6 && dir->substr(0, 6) == "column");
      c.reversed = dir->size() >= 7 && dir->substr(dir->size() - 7) == "reverse";
    }
    std::string_view wrap = style->get(css::PropertyId::kFlexWrap).value_or("nowrap");
    c.no_wrap = wrap == "nowrap";
    c.wrap_reversed = base::trim_white_space(wrap) == "wrap-reverse";
    if (auto j = style->get(css::PropertyId::kJustifyContent)) c.justify = std::string(*j);
    if (auto a = style->get(css::PropertyId::kAlignItems)) c.align_items = std::string(*a);
  }
  auto [main_gap, cross_gap] = resolve_gaps(style, c.em, c.row, box.width, box.height);
  c.main_gap = main_gap;
  c.cross_gap = cross_gap;
  c.main_start = c.row ? box.x : box.y;
  c.cross_start = c.row ? box.y : box.x;
  c.main_size = c.row ? box.width : box.height;
  // A column's main size is its height, which counts as definite only when the property is set to
  // something other than auto. Otherwise plan_flex replaces main_size with a sum over the items.
  if (!c.row) {
    auto h = style ? trimmed_prop(*style, css::PropertyId::kHeight) : std::nullopt;
    c.main_definite = h && !h->empty() && *h != "auto";
  }
  // The box's present cross size serves twice: as the percentage base of the cross property, and
  // as the cross size itself when nothing definite is given.
  const float box_cross = c.row ? box.height : box.width;
  std::optional<float> cross_prop;
  if (style) cross_prop = flex_prop_length(*style, c.row ? css::PropertyId::kHeight : css::PropertyId::kWidth, c.em, box_cross);
  std::optional<float> forced = take_forced_height();
  // Under border-box the property sizes the border box; the items share the
  // content box (CSS Box Sizing 3 §3.1).
  if (cross_prop && style && trimmed_prop(*style, css::PropertyId::kBoxSizing) == std::optional<std::string_view>("border-box")) {
    const char* start = c.row ? "top" : "left";
    const char* end = c.row ? "bottom" : "right";
    const float edges =
        non_negative(flex_prop_length(*style, c.row ? css::PropertyId::kPaddingTop : css::PropertyId::kPaddingLeft, c.em, 0).value_or(0.0f)) +
        non_negative(flex_prop_length(*style, c.row ? css::PropertyId::kPaddingBottom : css::PropertyId::kPaddingRight, c.em, 0).value_or(0.0f)) +
        border_side_width(style, start, c.em) + border_side_width(style, end, c.em);
    // For a row with height 100, paddings of 10 and borders of 1 on both sides, edges is 22 and
    // the items share 78. Edges larger than the property give 0, not a negative size.
    cross_prop = std::fmax(*cross_prop - edges, 0.0f);
  }
  // The cross property wins over a forced height, and a forced height makes the cross size
  // definite for a row alone, since a column's cross axis is its width.
  c.cross_definite = cross_prop.has_value() || (c.row && forced.has_value());
  c.specified_cross = cross_prop ? *cross_prop : forced.value_or(0.0f);
  c.cross_size = c.cross_definite ? c.specified_cross : box_cross;
  return c;
}

// A margin under border-box: the per-side longhand, else the shorthand, else 0.
// Percentages are of the container's inline size, in both axes (CSS
// Flexbox 1 §4.2, CSS 2.2 §8.3).
float flex_margin(const css::ComputedStyle& s, float em, float percent_base, std::string_view side) {
  if (auto v = side_value(s, "margin", side)) {
    if (auto m = eval_length(*v, em, percent_base)) return *m;
  }
  if (auto v = s.get(css::PropertyId::kMargin)) {
    if (auto m = eval_length(*v, em, percent_base)) return *m;
  }
  return 0;
}

// No percentage base is passed on, and a missing or unreadable padding counts as 0. A negative
// length may come back, so callers clamp the result.
float flex_padding(const css::ComputedStyle& s, float em, std::string_view side) {
  auto v = side_value(s, "padding", side);
  if (!v) return 0;
  return flex_length(*v, em, 0).value_or(0.0f);
}

// The defaults are those of an item without any flex property. An empty basis stands for auto or
// content: the base size then comes from the item's own main size or its measurement.
struct FlexFactors {
  float grow = 0;
  float shrink = 1;
  std::optional<float> basis;
};

// The "flex" shorthand: keywords, or numbers and a basis in any order.
FlexFactors read_flex_shorthand(std::string_view value, float em, float main_size) {
  FlexFactors f;
  std::string_view t = base::trim_white_space(value);
  if (t.empty() || t == "initial") return f;
  if (t == "none") return {0, 0, std::nullopt};
  if (t == "auto") return {1, 1, std::nullopt};
  std::vector<float> numbers;
  // Numbers are tried before lengths, so in "1 1 0" the last word is a third number, which is
  // otherwise ignored; the basis is still empty after the loop and becomes 0 below.
  for (std::string_view word : words::split_white_space(t)) {
    if (auto n = css::parse_number(word)) {
      numbers.push_back(*n);
    } else if (auto len = flex_length(word, em, main_size)) {
      f.basis = *len;
    } else if (word == "content" || word == "auto") {
      f.basis.reset();
    }
  }
  if (numbers.empty()) return {0, 1, f.basis};
  f.grow = numbers[0];
  f.shrink = numbers.size() > 1 ? numbers[1] : 1.0f;
  // Numbers without a basis mean a basis of 0: "3" gives grow 3, shrink 1, basis 0. "2 auto" also
  // leaves f.basis empty here, so the text is searched for the keyword to keep it from turning
  // into 0.
  if (!f.basis && t.find("auto") == std::string_view::npos && t.find("content") == std::string_view::npos)
    f.basis = 0.0f;
  return f;
}

// A scroll container's automatic minimum size is 0 (CSS Flexbox 1 §4.5).
bool overflow_clips(const css::ComputedStyle& s) {
  return overflow_not_visible(s.get(css::PropertyId::kOverflow), s.get(css::PropertyId::kOverflowX),
                              s.get(css::PropertyId::kOverflowY));
}

// A column of auto height is as tall as its items, within its own min- and
// max-height (CSS Flexbox 1 §9.2 step 4, §9.3 step 5); lines break and
// justify within that size. The one line of a row of auto height is as
// tall as the container that holds it, within the same limits (§9.4 step
// 8). A percentage resolves against the containing block's height, and is
// left alone where that is not known.
float within_height_limits(const css::ComputedStyle& s, float em, float content, std::optional<float> base) {
  if (!s.get(css::PropertyId::kMinHeight) && !s.get(css::PropertyId::kMaxHeight)) return content;
  const bool border_box = trimmed_prop(s, css::PropertyId::kBoxSizing) == std::optional<std::string_view>("border-box");
  // `content` is a content height, while under border-box the limits include paddings and borders.
  // Taking the edges off makes them comparable: min-height 120 with edges of 20 holds the content
  // to at least 100.
  const float edges = border_box ? non_negative(flex_padding(s, em, "top")) +
                                       non_negative(flex_padding(s, em, "bottom")) +
                                       non_negative(border_side_width(&s, "top", em)) +
                                       non_negative(border_side_width(&s, "bottom", em))
                                 : 0.0f;
  // An empty result means no limit. This covers the keywords, a percentage without a known base,
  // and unreadable or infinite lengths, so none of them can reach the comparisons below.
  auto limit = [&](css::PropertyId name) -> std::optional<float> {
    auto v = trimmed_prop(s, name);
    if (!v || v->empty() || *v == "auto" || *v == "none" || (!base && v->find('%') != std::string_view::npos))
      return std::nullopt;
    auto len = flex_length(*v, em, base.value_or(0.0f));
    if (!len || !std::isfinite(*len)) return std::nullopt;
    return non_negative(*len - edges);
  };
  // The maximum is applied first so that the minimum wins a conflict: content 300 with max 200 and
  // min 250 goes to 200, then to 250.
  if (auto m = limit(css::PropertyId::kMaxHeight)) content = std::fmin(content, *m);
  if (auto m = limit(css::PropertyId::kMinHeight)) content = std::fmax(content, *m);
  return content;
}

// Works out one child's row of the table and appends it at the very end. There is no early return,
// because a skipped push would shift the rows of later children away from their indices. Main
// sizes are built as outer sizes by adding `extra`; the cross size stays without its margins,
// which go into cross_outer.
void add_styled_item(const LayoutBox& child, const css::ComputedStyle& s, const FlexContainerValues& c,
                     std::size_t i, std::span<const float> preferred, std::span<const float> extras,
                     std::span<const float> measured, float fallback, FlexItemTable& t) {
  // `extra` is what lies between a specified main size and the outer size. The caller's figure
  // holds for content-box; under border-box it is replaced below by the two main-axis margins,
  // since paddings and borders are already in the specified size.
  float extra = list_entry(extras, i, 0);
  const float em = font_size_px(s, c.em);
  const bool row = c.row;
  const float inline_size = row ? c.main_size : c.cross_size;
  // A zero, infinite or NaN inline size gives a base of 0, so percentages of margins and paddings
  // can't spread infinity or NaN into the sums.
  const float percent_base = inline_size > 0 && std::isfinite(inline_size) ? inline_size : 0.0f;
  FlexFactors f = read_flex_shorthand(s.get(css::PropertyId::kFlex).value_or(""), em, c.main_size);
  // The longhands are read after the shorthand and override it whichever was declared first. An
  // unreadable longhand leaves the shorthand's value in place.
  if (auto g = trimmed_prop(s, css::PropertyId::kFlexGrow)) {
    if (auto n = css::parse_number(*g)) f.grow = *n;
  }
  if (auto sh = trimmed_prop(s, css::PropertyId::kFlexShrink)) {
    if (auto n = css::parse_number(*sh)) f.shrink = *n;
  }
  if (auto b = trimmed_prop(s, css::PropertyId::kFlexBasis)) {
    if (*b == "content" || *b == "auto")
      f.basis.reset();
    else if (auto len = flex_length(*b, em, c.main_size))
      f.basis = *len;
  }
  const bool border_box = trimmed_prop(s, css::PropertyId::kBoxSizing) == std::optional<std::string_view>("border-box");
  if (border_box) extra = flex_margin(s, em, percent_base, row ? "left" : "top") + flex_margin(s, em, percent_base, row ? "right" : "bottom");
  if (f.basis) *f.basis += extra;

  // A content-box size holds the scrollbars (CSS Overflow 3 §3).
  const float main_bars = border_box ? 0.0f : scrollbar_room(&s, row);
  const float cross_bars = border_box ? 0.0f : scrollbar_room(&s, !row);
  // A content-box width of 100 with 15 of scrollbar room leaves 85. Without scrollbars the value
  // is returned untouched, not even clamped at 0.
  auto less_main_bars = [&](float v) { return main_bars > 0 ? non_negative(v - main_bars) : v; };
  std::optional<float> specified_main;
  if (auto m = flex_prop_length(s, row ? css::PropertyId::kWidth : css::PropertyId::kHeight, em, c.main_size)) {
    specified_main = less_main_bars(*m) + extra;
  } else if (auto ratio_text = s.get(css::PropertyId::kAspectRatio)) {
    auto ratio = parse_aspect_ratio(*ratio_text);
    auto cross = flex_prop_length(s, row ? css::PropertyId::kHeight : css::PropertyId::kWidth, em, c.cross_size);
    // The ratio is width over height: a row item 50 high with ratio 2 is 100 wide, and a column
    // item 100 wide is 50 high.
    if (ratio && cross) specified_main = (row ? *cross * *ratio : *cross / *ratio) + extra;
  }
  // Sizes here are outer: negative margins let the outer size go below zero
  // while the content size stays at least zero.
  const float outer_floor = std::fmin(extra, 0.0f);
  // A length basis holds in a column of auto height too; only a percentage
  // needs the container's size. The item then keeps at least its content
  // height, its automatic minimum size (CSS Flexbox 1 §4.5).
  const bool percent_basis = [&] {
    for (auto v : {s.get(css::PropertyId::kFlexBasis), s.get(css::PropertyId::kFlex)})
      if (v && v->find('%') != std::string_view::npos) return true;
    return false;
  }();
  // True for a non-percentage basis in a column of auto height. It lets the basis be used although
  // the main size is not definite, and it switches on the content minimum further down.
  const bool content_floor = !c.main_definite && f.basis && !percent_basis;
  float base_size;
  // The basis comes first, then the specified size, then the measured preferred size. A percentage
  // basis in an indefinite container is passed over, having nothing to resolve against.
  if ((c.main_definite || content_floor) && f.basis)
    base_size = *f.basis;
  else if (specified_main)
    base_size = *specified_main;
  else
    base_size = list_entry(preferred, i, fallback);

  auto padding = [&](css::PropertyId name) {
    return non_negative(flex_prop_length(s, name, em, percent_base).value_or(0.0f));
  };
  const float cross_paddings =
      row ? padding(css::PropertyId::kPaddingTop) + padding(css::PropertyId::kPaddingBottom) : padding(css::PropertyId::kPaddingLeft) + padding(css::PropertyId::kPaddingRight);

  float cross;
  // `definite` is cleared only when the cross size comes from the measurement. remeasure_flex_plan
  // relies on this flag to know which sizes it may overwrite, and the ratio code below applies to
  // those items alone.
  bool definite = true;
  if (auto own = flex_prop_length(s, row ? css::PropertyId::kHeight : css::PropertyId::kWidth, em, c.cross_size)) {
    cross = cross_bars > 0 ? non_negative(*own - cross_bars) : *own;
  } else if (child.intrinsic_size) {
    cross = row ? child.intrinsic_size->second : child.intrinsic_size->first;
  } else {
    // The measurement is taken as a size without paddings, so they are added here and recorded
    // again in cross_inset for a later remeasure.
    cross = list_entry(measured, i, fallback) + cross_paddings;
    definite = false;
  }

  // With extra at -10 the minimum starts at -10, which is a content size of 0; with a positive
  // extra it starts at 0.
  float min_main = outer_floor;
  if (auto v = trimmed_prop(s, row ? css::PropertyId::kMinWidth : css::PropertyId::kMinHeight);
      v && !v->empty() && *v != "auto" && *v != "none") {
    auto len = flex_length(*v, em, c.main_size);
    min_main = len ? less_main_bars(*len) + extra : 0.0f;
  } else if (content_floor && !overflow_clips(s)) {
    const float content = list_entry(preferred, i, fallback);
    // The automatic minimum is the content size, capped by a specified size: content 120 with a
    // specified 80 gives 80, content 60 gives 60.
    min_main = std::fmax(min_main, specified_main ? std::fmin(*specified_main, content) : content);
  }
  float max_main = kInfinity;
  if (auto v = trimmed_prop(s, row ? css::PropertyId::kMaxWidth : css::PropertyId::kMaxHeight);
      v && !v->empty() && *v != "auto" && *v != "none") {
    if (auto len = flex_length(*v, em, c.main_size)) max_main = less_main_bars(*len) + extra;
  }

  // The part of cross_size that is padding or border: the paddings of a measured size, the edges
  // of a border-box size, and 0 for a definite content-box size. Under border-box it is capped at
  // the cross size, so a cross size of 10 with edges of 14 gives 10 and the difference never goes
  // negative.
  float cross_inset = 0;
  if (!definite) {
    cross_inset = cross_paddings;
  } else if (border_box) {
    float edges = border_side_width(&s, row ? "top" : "left", em) + cross_paddings +
                  border_side_width(&s, row ? "bottom" : "right", em);
    cross_inset = cross < edges ? cross : edges;
  }
  // The margins, and the borders and paddings the cross size leaves out, make
  // the margin-box cross size that lines are sized by and stretched to
  // (CSS Flexbox §9.4 steps 8 and 11).
  const float cross_margins = flex_margin(s, em, percent_base, row ? "top" : "left") + flex_margin(s, em, percent_base, row ? "bottom" : "right");
  const float cross_borders = border_side_width(&s, row ? "top" : "left", em) +
                              border_side_width(&s, row ? "bottom" : "right", em);
  // Adds exactly what cross_size leaves out, so that their sum is the margin box. With margins of
  // 4, borders of 2 and paddings of 10 in total, a measured size needs 6 (it holds its paddings),
  // a definite content-box size 16 and a border-box size 4.
  float cross_outer = cross_margins;
  if (!definite)
    cross_outer += cross_borders;
  else if (!border_box)
    cross_outer += cross_borders + cross_paddings;
  const float main_inset =
      row ? padding(css::PropertyId::kPaddingLeft) + padding(css::PropertyId::kPaddingRight) +
                non_negative(border_side_width(&s, "left", em)) +
                non_negative(border_side_width(&s, "right", em))
          : padding(css::PropertyId::kPaddingTop) + padding(css::PropertyId::kPaddingBottom) +
                non_negative(border_side_width(&s, "top", em)) +
                non_negative(border_side_width(&s, "bottom", em)) +
                // A column item's margins lie outside the height it is given
                // (its outer size holds them, CSS Flexbox §9.7).
                flex_margin(s, em, percent_base, "top") + flex_margin(s, em, percent_base, "bottom");

  // An item with an aspect ratio and an automatic cross size takes its cross
  // size from its main size through the ratio, and each axis's min and max
  // sizes pass through it to the other (CSS Sizing 4 §5.1, CSS Flexbox 1
  // §9.2). Stretched, the cross size comes first and sets the base size.
  AspectItem aspect;
  // Empty unless the cross size was measured and the ratio is a finite number above 0; the code
  // below divides by it, so zero and NaN must not get through.
  const auto ratio = [&]() -> std::optional<float> {
    if (definite || child.intrinsic_size) return std::nullopt;
    auto text = s.get(css::PropertyId::kAspectRatio);
    if (!text) return std::nullopt;
    auto r = parse_aspect_ratio(*text);
    if (!r || !(*r > 0) || !std::isfinite(*r)) return std::nullopt;
    return r;
  }();
  const bool sized_main = specified_main.has_value() || (c.main_definite && f.basis);
  // Stretching can set the size before layout only when the line's cross size is known up front: a
  // single unwrapped line, and for a row a definite container height. An align-self of auto or
  // nothing takes the container's align-items.
  const bool stretches = ratio && [&] {
    const std::string_view self = base::trim_white_space(s.get(css::PropertyId::kAlignSelf).value_or("auto"));
    const std::string_view align = self.empty() || self == "auto" ? std::string_view(c.align_items) : self;
    return (align == "stretch" || align == "normal") && c.no_wrap && (!row || c.cross_definite) &&
           c.cross_size > 0;
  }();
  // A given main size with a stretch keeps both: the ratio has no say.
  if (ratio && !(sized_main && stretches)) {
    const float main_margins = flex_margin(s, em, percent_base, row ? "left" : "top") +
                               flex_margin(s, em, percent_base, row ? "right" : "bottom");
    // A column's main_inset already includes the margins, a row's does not. Removing them here
    // leaves paddings and borders in both cases, so main_off doesn't count the margins twice.
    const float main_pb = row ? main_inset : main_inset - main_margins;
    // Cross size per unit of main size: ratio 2 gives 0.5 in a row and 2 in a column. A value
    // above 0 also marks the item as ratio-sized for remeasure_flex_plan.
    const float k = row ? 1.0f / *ratio : *ratio;
    aspect.cross_per_main = k;
    aspect.main_off = main_margins + (border_box ? 0.0f : main_pb);
    // Brings a cross size from the ratio into the form of a measured one, with paddings and
    // without borders, because cross_outer adds the borders for such items. A border-box size of
    // 100 with borders of 2 is stored as 98.
    aspect.cross_off = border_box ? -cross_borders : cross_paddings;
    auto limit = [&](css::PropertyId name, float base) -> std::optional<float> {
      auto v = trimmed_prop(s, name);
      if (!v || v->empty() || *v == "auto" || *v == "none") return std::nullopt;
      auto len = flex_length(*v, em, base);
      if (!len || !std::isfinite(*len)) return std::nullopt;
      return non_negative(*len);
    };
    const auto main_min = limit(row ? css::PropertyId::kMinWidth : css::PropertyId::kMinHeight, c.main_size);
    const auto main_max = limit(row ? css::PropertyId::kMaxWidth : css::PropertyId::kMaxHeight, c.main_size);
    const auto cross_min = limit(row ? css::PropertyId::kMinHeight : css::PropertyId::kMinWidth, c.cross_size);
    const auto cross_max = limit(row ? css::PropertyId::kMaxHeight : css::PropertyId::kMaxWidth, c.cross_size);
    // Main limits cross over through k: in a row with ratio 2, a min-width of 100 asks for a
    // height of at least 50. A missing maximum is infinity and stays so when multiplied by k,
    // which is above 0.
    aspect.cross_min = std::fmax(cross_min.value_or(0.0f), main_min.value_or(0.0f) * k);
    aspect.cross_max = std::fmin(cross_max.value_or(kInfinity), main_max.value_or(kInfinity) * k);
    if (aspect.cross_max < aspect.cross_min) aspect.cross_max = aspect.cross_min;
    // The other way round, a min-height of 60 at k 0.5 asks for a width of 120, plus main_off to
    // make it an outer size.
    if (cross_min) min_main = std::fmax(min_main, *cross_min / k + aspect.main_off);
    if (cross_max) max_main = std::fmin(max_main, *cross_max / k + aspect.main_off);
    if (max_main < min_main) max_main = min_main;
    const float cross_pb = cross_paddings + cross_borders;
    // A negative value means that the cross size doesn't lead. That is the case when a main size
    // is given, or for an unstretched row item; base_size then stays as chosen above and the cross
    // size follows from it.
    float box_cross = -1;
    if (!sized_main && stretches)
      box_cross = c.cross_size - cross_margins - (border_box ? 0.0f : cross_pb);
    else if (!sized_main && !row)
      box_cross = list_entry(measured, i, fallback) + (border_box ? cross_pb : 0.0f);
    if (box_cross >= 0) {
      box_cross = std::fmax(std::fmin(box_cross, aspect.cross_max), aspect.cross_min);
      // A leading cross size sets the main size: 100 at k 0.5 gives 200 plus main_off. It is
      // clamped to the cross limits first, with the minimum applied last so that it wins.
      base_size = box_cross / k + aspect.main_off;
      if (stretches) aspect.stretched_cross = box_cross + aspect.cross_off;
    }
    // Uses the main size within its limits, not the raw base size, so the cross size fits the size
    // by which lines are broken.
    cross = aspect.cross_for(std::fmax(std::fmin(base_size, max_main), min_main));
  }

  t.aspect.push_back(aspect);
  t.em.push_back(em);
  t.base_size.push_back(std::fmax(base_size, outer_floor));
  t.grow.push_back(f.grow);
  t.shrink.push_back(f.shrink);
  t.min_main.push_back(min_main);
  t.max_main.push_back(max_main);
  t.cross_size.push_back(cross);
  t.cross_inset.push_back(cross_inset);
  t.cross_outer.push_back(cross_outer);
  t.main_inset.push_back(main_inset);
  t.definite_cross.push_back(definite ? 1 : 0);
}

// Must append to the same table columns as add_styled_item, or the rows of later children no
// longer match their indices. Without a style the item can't grow, shrinks with factor 1 and has
// no limits, margins or insets.
void add_unstyled_item(const LayoutBox& child, const FlexContainerValues& c, std::size_t i,
                       std::span<const float> preferred, std::span<const float> measured, float fallback,
                       FlexItemTable& t) {
  t.aspect.emplace_back();
  t.em.push_back(c.em);
  t.base_size.push_back(non_negative(list_entry(preferred, i, fallback)));
  t.grow.push_back(0);
  t.shrink.push_back(1);
  t.min_main.push_back(0);
  t.max_main.push_back(kInfinity);
  if (child.intrinsic_size) {
    t.cross_size.push_back(c.row ? child.intrinsic_size->second : child.intrinsic_size->first);
    t.definite_cross.push_back(1);
  } else {
    t.cross_size.push_back(list_entry(measured, i, fallback));
    t.definite_cross.push_back(0);
  }
  t.cross_inset.push_back(0);
  t.cross_outer.push_back(0);
  t.main_inset.push_back(0);
}

// Lines break by the items' hypothetical main sizes: each base size within
// its min and max, the min winning (CSS Flexbox 1 §9.3 step 5).
std::vector<std::vector<std::size_t>> break_flex_lines(const FlexContainerValues& c, const FlexItemTable& t,
                                                       const std::vector<std::size_t>& order) {
  std::vector<std::vector<std::size_t>> lines;
  // No items give no lines at all, not one empty line; share_cross_space tests the line count
  // before it subtracts one from it.
  if (order.empty()) return lines;
  lines.emplace_back();
  float total = 0;
  for (std::size_t idx : order) {
    const float base_size = std::fmax(std::fmin(t.base_size[idx], t.max_main[idx]), t.min_main[idx]);
    // In a container of 100 with a gap of 10, three items of 40 give 40, then 90, and the third
    // would reach 140, so it starts a new line. An exact fit stays. An item larger than the
    // container gets a line to itself, because an empty line is never broken.
    if (!c.no_wrap && !lines.back().empty() && c.main_gap + base_size + total > c.main_size) {
      lines.emplace_back();
      total = 0;
    }
    const bool had_item = !lines.back().empty();
    lines.back().push_back(idx);
    total += base_size;
    if (had_item) total += c.main_gap;
  }
  return lines;
}

// Measures margin boxes. The result starts at 0, so a line whose items all have negative outer
// sizes still counts as 0.
float largest_cross(const std::vector<std::size_t>& line, const FlexItemTable& t) {
  float m = 0;
  for (std::size_t idx : line)
    if (t.cross_size[idx] + t.cross_outer[idx] > m) m = t.cross_size[idx] + t.cross_outer[idx];
  return m;
}

// Turns the space left across the lines into an offset for the first line, extra size per line and
// spacing between lines. An unwrapped single line gets a size to fill instead, and its items are
// aligned within that.
FlexCrossShare share_cross_space(const css::ComputedStyle* style, const FlexContainerValues& c,
                                 const FlexItemTable& t, const std::vector<std::vector<std::size_t>>& lines) {
  FlexCrossShare share;
  share.first_line_cross = c.cross_start;
  const std::size_t count = lines.size();
  float used = 0;
  for (const auto& line : lines) used += largest_cross(line, t);
  // Gaps lie between lines only. The test on count matters because count - 1 is unsigned and would
  // wrap round for 0.
  if (count > 0) used += static_cast<float>(count - 1) * c.cross_gap;
  // Without a definite cross size the lines are the container's size: there
  // is no free space to share (CSS Flexbox 1 §9.4 step 15), unless the
  // container's min- or max-height changes that size.
  bool definite_cross = !c.row || c.cross_definite;
  float cross_size = c.cross_size;
  if (!definite_cross && style && count > 0) {
    const float held = within_height_limits(*style, c.em, used, c.height_limit_base);
    // A difference shows that a min- or max-height took effect. Lines using 50 in a row with
    // min-height 80 are then treated as if the height were a definite 80.
    if (held != used) {
      definite_cross = true;
      cross_size = held;
    }
  }
  // A wrapping container shares the space even with one line (§9.4 step 15).
  if ((count >= 2 || (count == 1 && !c.no_wrap)) && !(cross_size <= 0) && definite_cross) {
    // May be negative when the lines overflow. Lines of 100 and 80 with a gap of 20 in a cross
    // size of 300 use 200 and leave 100.
    const float free = cross_size - used;
    std::string_view align = "normal";
    if (style) {
      if (auto v = style->get(css::PropertyId::kAlignContent)) align = base::trim_white_space(*v);
    }
    const float lines_f = static_cast<float>(count);
    if (align.empty() || align == "normal" || align == "stretch")
      share.per_line_extra = free > 0 ? free / lines_f : 0.0f;
    // What stretching has handed out is taken off first: with 100 free and two lines, each gets 50
    // and nothing remains here to offset or space them. Other keywords have no per-line extra and
    // pass on the whole amount.
    ContentAlignment spread = parse_content_alignment(align, free - lines_f * share.per_line_extra, count);
    share.first_line_cross = c.cross_start + spread.offset;
    share.spacing = spread.gap;
  }
  if (count != 1 || !c.no_wrap) return share;
  share.single_line_fills =
      (!c.row && c.cross_size > 0) || (c.row && c.cross_definite && c.specified_cross > 0);
  share.single_line_size = c.cross_size;
  // A row without a definite height still fills when its min- or max-height changed the size
  // above; the line then takes that limited size rather than the box's.
  if (!share.single_line_fills && c.row && !c.cross_definite && definite_cross) {
    share.single_line_fills = true;
    share.single_line_size = cross_size;
  }
  return share;
}

}  // namespace

// The item's own align-self wins unless it is unset, empty or auto; then the container's
// align-items is used. The result is a copy, so the table doesn't depend on the style's text.
std::string item_alignment(const LayoutBox& child, const css::StyleTable& styles, std::string_view align_items) {
  if (const css::ComputedStyle* s = style_of(styles, child)) {
    if (auto v = trimmed_prop(*s, css::PropertyId::kAlignSelf); v && !v->empty() && *v != "auto") return std::string(*v);
  }
  return std::string(align_items);
}

// The side's own value is looked at first and the shorthand only when there is none, so a
// margin-left of 0 beats a margin of auto.
bool margin_is_auto(const LayoutBox& child, const css::StyleTable& styles, std::string_view side) {
  const css::ComputedStyle* s = style_of(styles, child);
  if (!s) return false;
  auto v = side_value(*s, "margin", side);
  if (!v) v = s->get(css::PropertyId::kMargin);
  return v && base::trim_white_space(*v) == "auto";
}

// Builds the plan without placing anything. plan.style is a pointer from style_of, not a copy, and
// place_flex_plan reads it again, so the style must outlive the plan. The measurement spans are
// used during this call only.
FlexPlan plan_flex(LayoutBox& container, const css::StyleTable& styles, std::span<const float> preferred_main,
                   std::span<const float> main_extra, std::span<const float> measured_cross, float fallback,
                   std::optional<float> height_limit_base) {
  FlexPlan plan;
  plan.style = style_of(styles, container);
  const css::ComputedStyle* style = plan.style;
  FlexContainerValues& c = plan.values;
  c = read_container_values(container, style);
  c.height_limit_base = height_limit_base;
  const std::size_t n = container.children.size();

  FlexItemTable& table = plan.table;
  for (std::size_t i = 0; i < n; ++i) {
    const LayoutBox& child = container.children[i];
    if (const css::ComputedStyle* s = style_of(styles, child))
      add_styled_item(child, *s, c, i, preferred_main, main_extra, measured_cross, fallback, table);
    else
      add_unstyled_item(child, c, i, preferred_main, measured_cross, fallback, table);
  }

  // Has to run after the table is filled and before lines are broken. Percentages in the item rows
  // were therefore resolved against the box's own main size, not this sum.
  if (!c.main_definite) {
    // The items' hypothetical sizes: each base size within its limits, a
    // min size winning (CSS Flexbox 1 §9.2 step 3).
    float sum = 0;
    for (std::size_t i = 0; i < table.base_size.size(); ++i)
      sum += std::fmax(std::fmin(table.base_size[i], table.max_main[i]), table.min_main[i]);
    // With no children n - 1 would wrap round, so the gaps are added only when there is at least
    // one item.
    c.main_size = n == 0 ? sum : sum + static_cast<float>(n - 1) * c.main_gap;
    if (style && !c.row) c.main_size = within_height_limits(*style, c.em, c.main_size, c.height_limit_base);
  }

  // Sorting moves indices, not table rows: the table stays in child order and the lines refer to
  // it by index.
  std::vector<std::size_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = i;
  if (n >= 2) sort_flex_items(order, container.children, styles);

  plan.lines = break_flex_lines(c, table, order);
  table.alignment.reserve(n);
  for (std::size_t i = 0; i < n; ++i) table.alignment.push_back(item_alignment(container.children[i], styles, c.align_items));
  // Only the order of the lines is turned round, after breaking; which items share a line and
  // their order in it stay the same.
  if (c.wrap_reversed) std::reverse(plan.lines.begin(), plan.lines.end());
  return plan;
}

// Kept apart from planning so that remeasure_flex_plan can run in between; the cross shares are
// computed here because they depend on the cross sizes it may change.
void place_flex_plan(LayoutBox& container, const css::StyleTable& styles, const FlexPlan& plan,
                     std::span<const float> min_content_main) {
  FlexCrossShare share = share_cross_space(plan.style, plan.values, plan.table, plan.lines);
  place_flex_lines(container, styles, plan.values, plan.table, plan.lines, share, min_content_main);
}

// Replaces the measured cross sizes after the plan is made, for instance once the items' main
// sizes are known. Lines and main sizes stay as planned. A shorter list leaves the remaining items
// with their old sizes.
void remeasure_flex_plan(FlexPlan& plan, std::span<const float> measured_cross) {
  FlexItemTable& t = plan.table;
  const std::size_t n = std::min(measured_cross.size(), t.cross_size.size());
  // Definite sizes and ratio-derived ones don't come from the measurement and are kept. For the
  // others cross_inset holds the paddings, as in add_styled_item: a new measurement of 40 with
  // paddings of 10 gives 50.
  for (std::size_t i = 0; i < n; ++i)
    if (!t.definite_cross[i] && !(t.aspect[i].cross_per_main > 0)) t.cross_size[i] = measured_cross[i] + t.cross_inset[i];
}

// The one-step form, for callers whose measured cross sizes are already final: it plans and places
// without a remeasure in between.
void layout_flex(LayoutBox& container, const css::StyleTable& styles, std::span<const float> preferred_main,
                 std::span<const float> min_content_main, std::span<const float> main_extra,
                 std::span<const float> measured_cross, float fallback, std::optional<float> height_limit_base) {
  const FlexPlan plan =
      plan_flex(container, styles, preferred_main, main_extra, measured_cross, fallback, height_limit_base);
  place_flex_plan(container, styles, plan, min_content_main);
}

}  // namespace layout
