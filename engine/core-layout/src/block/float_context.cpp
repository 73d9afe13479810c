// Floats (CSS 2.2 §9.5), modelled simply: a placed float is remembered by
// its vertical span, the width it takes, its distance from the content edge
// on its side and its side, so the space taken at a height is the farthest
// reach of the floats covering it.
#include "block/float_context.h"

#include <algorithm>
#include <cmath>

#include "base/ascii.h"
#include "base/thread_cell.h"
#include "base/unicode.h"
#include "block/block_flow.h"
#include "block/used_sizes.h"
#include "css/computed_style.h"
#include "layout/layout_state.h"
#include "layout/length.h"

namespace layout {

namespace {

// Every float placed in the formatting contexts being laid out; clearance
// sees the part from `start` on (the current formatting context's).
struct ContextFloats {
  std::vector<FloatExclusion> list;
  std::size_t start = 0;
};

thread_local base::ThreadCell<ContextFloats> context_floats;
// Every float placed, collected by the parents of the blocks that placed them.
thread_local base::ThreadCell<std::vector<FloatExclusion>> placed_floats;

bool covers(const FloatExclusion& f, float y) { return f.top <= y && y < f.bottom; }

void add_sums(std::span<const FloatExclusion> floats, float y, FloatSums& sums) {
  for (const FloatExclusion& f : floats)
    if (covers(f, y)) {
      float& taken = f.right ? sums.right : sums.left;
      taken = std::fmax(taken, f.offset + f.width);
    }
}

bool matches_clear(std::string_view clear, const FloatExclusion& f) {
  return clear == "both" || (clear == "left" && f.right == 0) || (clear == "right" && f.right == 1);
}

std::string_view trimmed_float_value(const css::ComputedStyle* style, std::string_view name) {
  if (!style) return {};
  auto v = style->get(name);
  return v ? base::trim_white_space(*v) : std::string_view{};
}

float horizontal_padding_and_border(const css::ComputedStyle* style, float em, float base) {
  return std::fmax(side_length_px(style, "padding", "left", em, base), 0.0f) +
         std::fmax(side_length_px(style, "padding", "right", em, base), 0.0f) + border_side_width(style, "left", em) +
         border_side_width(style, "right", em);
}

float margin_box_extent(const LayoutBox& b) {
  return b.height + b.padding[kTop] + b.padding[kBottom] + b.border[kTop] + b.border[kBottom] + b.margin[kTop] +
         b.margin[kBottom];
}

// `f` measured from edges `inset` further in: the part of it past them.
FloatExclusion seen_from_inset(FloatExclusion f, float inset) {
  const float start = std::fmax(f.offset - inset, 0.0f);
  const float end = std::fmax(f.offset + f.width - inset, 0.0f);
  f.offset = start;
  f.width = end - start;
  return f;
}

}  // namespace

std::vector<FloatExclusion> floats_seen_from_inset(std::span<const FloatExclusion> floats, float left, float right) {
  std::vector<FloatExclusion> seen;
  for (const FloatExclusion& f : floats) {
    const FloatExclusion s = seen_from_inset(f, f.right ? right : left);
    if (s.width > 0) seen.push_back(s);
  }
  return seen;
}

void measure_placed_floats_from_outer_edges(std::size_t mark, float left, float right) {
  auto placed = placed_floats.borrow_mut();
  for (std::size_t i = mark; i < placed->size(); ++i) {
    FloatExclusion& f = (*placed)[i];
    f = seen_from_inset(f, -(f.right ? right : left));
  }
}

void shift_placed_floats(std::size_t mark, float dy) {
  auto placed = placed_floats.borrow_mut();
  for (std::size_t i = mark; i < placed->size(); ++i) {
    (*placed)[i].top += dy;
    (*placed)[i].bottom += dy;
  }
}

std::vector<FloatExclusion> floats_moved_by(std::span<const FloatExclusion> floats, float dy) {
  std::vector<FloatExclusion> moved(floats.begin(), floats.end());
  for (FloatExclusion& f : moved) {
    f.top += dy;
    f.bottom += dy;
  }
  return moved;
}

FloatSums float_sums_at(std::span<const FloatExclusion> floats, float y) {
  FloatSums sums;
  add_sums(floats, y, sums);
  return sums;
}

FloatSums float_sums_at(std::span<const FloatExclusion> first, std::span<const FloatExclusion> second, float y) {
  FloatSums sums;
  add_sums(first, y, sums);
  add_sums(second, y, sums);
  return sums;
}

std::vector<FloatExclusion> float_exclusions(std::span<const FloatExclusion> inherited,
                                             std::span<const FloatExclusion> local) {
  std::vector<FloatExclusion> out;
  out.reserve(inherited.size() + local.size());
  out.insert(out.end(), inherited.begin(), inherited.end());
  out.insert(out.end(), local.begin(), local.end());
  return out;
}

std::vector<float> float_bottoms_below(std::span<const FloatExclusion> floats, float y) {
  std::vector<float> out;
  for (const FloatExclusion& f : floats)
    if (f.bottom > y) out.push_back(f.bottom);
  return out;
}

bool overflow_not_visible(std::optional<std::string_view> overflow, std::optional<std::string_view> overflow_x,
                          std::optional<std::string_view> overflow_y) {
  for (const auto& v : {overflow, overflow_x, overflow_y}) {
    if (!v) continue;
    std::string_view t = base::trim_white_space(*v);
    if (!t.empty() && t != "visible" && t != "clip") return true;
  }
  return false;
}

FloatContextMark enter_float_context(const css::ComputedStyle* style, const LayoutBox& box) {
  FloatContextMark mark;
  mark.bfc = establishes_bfc(style, box);
  {
    auto context = context_floats.borrow_mut();
    mark.context_length = context->list.size();
    mark.context_start = context->start;
    if (mark.bfc) context->start = context->list.size();
  }
  mark.placed_length = placed_floats.borrow()->size();
  return mark;
}

void restore_float_context(const FloatContextMark& mark) {
  {
    auto context = context_floats.borrow_mut();
    if (context->list.size() > mark.context_length) context->list.resize(mark.context_length);
    context->start = std::min(mark.context_start, context->list.size());
  }
  if (mark.bfc) {
    auto placed = placed_floats.borrow_mut();
    if (placed->size() > mark.placed_length) placed->resize(mark.placed_length);
  }
}

std::size_t placed_float_count() { return placed_floats.borrow()->size(); }

void collect_child_floats(std::size_t& mark, std::vector<FloatExclusion>& local) {
  auto placed = placed_floats.borrow();
  if (mark < placed->size()) local.insert(local.end(), placed->begin() + static_cast<std::ptrdiff_t>(mark), placed->end());
  mark = placed->size();
}

void push_placed_float(const FloatExclusion& f) {
  context_floats.borrow_mut()->list.push_back(f);
  placed_floats.borrow_mut()->push_back(f);
}

bool clears(std::string_view clear) { return clear == "left" || clear == "right" || clear == "both"; }

void clearance_from_floats(std::string_view clear, float& cursor) {
  auto context = context_floats.borrow();
  for (std::size_t i = context->start; i < context->list.size(); ++i) {
    const FloatExclusion& f = context->list[i];
    if (matches_clear(clear, f)) cursor = max_ignoring_nan(cursor, f.bottom);
  }
}

float apply_clearance(std::string_view clear, std::span<const FloatExclusion> local, float cursor) {
  if (!clears(clear)) return cursor;
  for (const FloatExclusion& f : local)
    if (matches_clear(clear, f)) cursor = max_ignoring_nan(cursor, f.bottom);
  clearance_from_floats(clear, cursor);
  return cursor;
}

float clamp_width(const css::ComputedStyle* style, float width, float em, float base) {
  if (!style) return width;
  const bool border_box = base::equals_ignore_ascii_case(trimmed_float_value(style, "box-sizing"), "border-box");
  const float extra = horizontal_padding_and_border(style, em, base);
  auto limit = [&](std::string_view name) -> std::optional<float> {
    auto v = style->get(name);
    if (!v) return std::nullopt;
    auto m = eval_length(*v, em, base);
    if (!m || std::isnan(*m)) return std::nullopt;
    return border_box ? std::fmax(*m - extra, 0.0f) : *m;
  };
  if (auto m = limit("max-width")) width = min_ignoring_nan(width, *m);
  if (auto n = limit("min-width")) width = max_ignoring_nan(width, *n);
  return width;
}

namespace {

bool fits_on_line(const OpenLine& line, float outer, const FloatBands& bands, float avail) {
  const FloatSums sums = bands.sums_at(line.top);
  return line.occupied + outer <= avail - sums.left - sums.right + 0.01f;
}

// The line loses `taken` at its left edge (positive) or its right edge
// (negative); its content keeps its alignment in what is left.
void shorten_line(const OpenLine& line, LayoutBox& owner, float taken) {
  float dx = 0;
  switch (line.align) {
    case OpenLine::Align::Left:
      dx = std::fmax(taken, 0.0f);
      break;
    case OpenLine::Align::Right:
      dx = std::fmin(taken, 0.0f);
      break;
    case OpenLine::Align::Center:
      dx = taken * 0.5f;
      break;
  }
  if (dx == 0) return;
  const std::size_t end = std::min(line.end_fragment, owner.children.size());
  for (std::size_t i = line.first_fragment; i < end; ++i) shift_box(owner.children[i], dx, 0);
}

}  // namespace

FloatWidth float_width(const LayoutBox& child, const css::ComputedStyle* style, float available, float font_size,
                       const StyleTable& styles, const TextMeasure& measure) {
  if (child.intrinsic_size) return {child.intrinsic_size->first, 0.0f};
  const float em = style ? font_size_px(*style, font_size) : font_size;
  // The float's margin box is what takes the space (CSS 2.2 §9.5.1 rule 1):
  // the width found below is its content width, so the edges are added.
  float edges = 0;
  bool border_box = false;
  if (style) {
    edges = horizontal_padding_and_border(style, em, available) +
            side_length_px(style, "margin", "left", em, available) +
            side_length_px(style, "margin", "right", em, available);
    border_box = base::equals_ignore_ascii_case(trimmed_float_value(style, "box-sizing"), "border-box");
  }
  std::optional<float> w;
  if (style)
    if (auto v = style->get(css::PropertyId::kWidth)) {
      w = eval_length(*v, em, available);
      if (w && border_box) *w = std::fmax(*w - horizontal_padding_and_border(style, em, available), 0.0f);
    }
  if (!w) {
    // Shrink-to-fit (CSS 2.2 §10.3.5) within the containing block: the
    // floats beside it narrow no float, which moves down where it fits.
    const float preferred = intrinsic_sizes(child, font_size, styles, measure);
    const float room = available - edges;
    w = std::isnan(room) ? preferred : std::fmin(preferred, room);
  }
  return {clamp_width(style, *w, em, available), edges};
}

void place_float(LayoutBox& child, const css::ComputedStyle* style, std::string_view side, float cursor,
                 FloatPlacement& at, const StyleTable& styles, const TextMeasure& measure) {
  const std::uint8_t right = side == "right" ? 1 : 0;
  const float avail = at.available_width;
  float y = cursor;
  FloatSums sums = at.bands.sums_at(y);
  auto free_at = [&](const FloatSums& s) { return avail - s.left - s.right; };

  auto [width, edges] = float_width(child, style, avail, at.font_size, styles, measure);
  const bool replaced = child.intrinsic_size.has_value();
  if (!replaced && std::fabs(width + edges - free_at(sums)) < 0.5f) width = free_at(sums) - edges;
  const float outer = width + edges;

  // At the top of the line the float follows when it fits beside what the
  // line holds (CSS 2.2 §9.5.1 rule 6); else below it, at the cursor.
  const bool on_line =
      at.line && *at.line && (*at.line)->floats_may_join && fits_on_line(**at.line, outer, at.bands, avail);
  if (on_line) {
    y = (*at.line)->top;
    sums = at.bands.sums_at(y);
  } else if (at.line && *at.line) {
    (*at.line)->floats_may_join = false;
  }
  // Moves down to the first float bottom at which the float fits
  // (CSS 2.2 §9.5.1 rules 3 and 7), with 0.01 px of tolerance.
  if (!on_line && (sums.left > 0 || sums.right > 0) && outer > free_at(sums) + 0.01f)
    if (auto fit = at.bands.first_fit_below(y, outer, avail, 0.01f)) {
      y = fit->first;
      sums = fit->second;
    }

  const float x = right ? at.content_x + avail - sums.right - outer : at.content_x + sums.left;
  float extent;
  if (replaced) {
    child.x = x;
    child.y = y;
    child.width = child.intrinsic_size->first;
    child.height = child.intrinsic_size->second;
    extent = child.intrinsic_size->second;
  } else {
    set_forced_width(width);
    layout_block(child, x, y, avail, at.font_size, styles, measure, at.containing_height, {});
    extent = margin_box_extent(child);
  }
  if (on_line && at.line_owner) shorten_line(**at.line, *at.line_owner, right ? -outer : outer);
  const FloatExclusion record{y, y + extent, outer, right, right ? sums.right : sums.left};
  at.local.push_back(record);
  at.bands.add(record);
  push_placed_float(record);
  at.placed_mark = placed_float_count();
  at.lowest_bottom = max_ignoring_nan(at.lowest_bottom, y + extent);
}

}  // namespace layout
