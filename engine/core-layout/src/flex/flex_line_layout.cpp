// Flex layout line by line: flexible lengths, the line's cross size, main-axis
// placement (auto margins or justify-content, the end snap, reversal) and
// cross-axis alignment, written into the item boxes.
#include <cmath>
#include <limits>

#include "flex/flex_container_state.h"
#include "layout/flex.h"
#include "layout/layout_box.h"
#include "layout/block_layout.h"
#include "layout/length.h"
#include "base/unicode.h"
#include "css/computed_style.h"

namespace layout {

namespace {

struct FlexLineSizes {
  std::vector<float> size;
  std::vector<float> minimum;
  std::vector<float> maximum;
  std::vector<unsigned char> frozen;
  bool grow = false;
  float gaps = 0;
};

float clamp_into(float v, float lo, float hi) {
  if (v < lo) v = lo;
  if (v > hi) v = hi;
  return v;
}

float line_factor(const FlexItemTable& t, std::size_t idx, bool grow) {
  return grow ? t.grow[idx] : t.shrink[idx] * t.base_size[idx];
}

float sum_sizes(const std::vector<float>& sizes) {
  float s = 0;
  for (float v : sizes) s += v;
  return s;
}

// Grows or shrinks the line's items within their limits, in at most items + 1
// passes, freezing the items whose limits the last pass violated (CSS
// Flexbox 1 §9.7).
FlexLineSizes resolve_flexible_lengths(const FlexContainerValues& c, const FlexItemTable& t,
                                       const std::vector<std::size_t>& line, std::span<const float> min_content) {
  const std::size_t k = line.size();
  FlexLineSizes s;
  s.gaps = k == 0 ? 0.0f : static_cast<float>(k - 1) * c.main_gap;
  s.size.resize(k);
  // Step 1: the line grows when its items' hypothetical main sizes (flex
  // base sizes within their min and max sizes) leave room, else it shrinks.
  float hypothetical_sum = 0;
  for (std::size_t j = 0; j < k; ++j) {
    const std::size_t idx = line[j];
    s.size[j] = t.base_size[idx];
    hypothetical_sum += std::fmax(std::fmin(t.base_size[idx], t.max_main[idx]), t.min_main[idx]);
  }
  s.grow = c.main_size - hypothetical_sum > s.gaps;
  s.minimum.resize(k);
  s.maximum.resize(k);
  s.frozen.resize(k);
  for (std::size_t j = 0; j < k; ++j) {
    const std::size_t idx = line[j];
    // A given min size wins over the max size (CSS 2.2 §10.4); the automatic
    // minimum of a shrinking item, its min-content size, stays within the
    // max size (CSS Flexbox 1 §4.5).
    float lo = t.min_main[idx];
    s.maximum[j] = t.max_main[idx] < lo ? lo : t.max_main[idx];
    if (!s.grow) {
      float floor = idx < min_content.size() ? min_content[idx] : 0.0f;
      if (floor > t.max_main[idx]) floor = t.max_main[idx];
      if (floor > lo) lo = floor;
    }
    s.minimum[j] = lo;
    // Step 2: an item without the factor, a growing item whose max size
    // holds it below its base size and a shrinking item whose min size holds
    // it above its base size keep their hypothetical size.
    const float factor = s.grow ? t.grow[idx] : t.shrink[idx];
    const float hypothetical = clamp_into(s.size[j], s.minimum[j], s.maximum[j]);
    if (factor <= 0 || (s.grow && s.size[j] > hypothetical) || (!s.grow && s.size[j] < hypothetical)) {
      s.frozen[j] = 1;
      s.size[j] = hypothetical;
    }
  }

  for (std::size_t pass = 0; pass < k + 1; ++pass) {
    const float free = c.main_size - sum_sizes(s.size) - s.gaps;
    if (std::fabs(free) < 0.01f) break;
    float total = 0;
    for (std::size_t j = 0; j < k; ++j)
      if (!s.frozen[j]) total += line_factor(t, line[j], s.grow);
    if (total <= 0) break;
    float violation = 0;
    for (std::size_t j = 0; j < k; ++j) {
      if (s.frozen[j]) continue;
      const float target = s.size[j] + (line_factor(t, line[j], s.grow) * free) / total;
      s.size[j] = clamp_into(target, s.minimum[j], s.maximum[j]);
      violation += s.size[j] - target;
    }
    if (std::fabs(violation) < 0.01f) break;
    for (std::size_t j = 0; j < k; ++j) {
      if (s.frozen[j]) continue;
      if (violation > 0 && s.size[j] <= s.minimum[j] + 0.01f) s.frozen[j] = 1;
      if (violation < 0 && s.size[j] >= s.maximum[j] - 0.01f) s.frozen[j] = 1;
    }
  }

  // A residue left by the passes goes to the last item that can take it.
  const float free = c.main_size - sum_sizes(s.size) - s.gaps;
  if (s.grow && k > 0 && std::fabs(free) < 1) {
    for (std::size_t j = k; j-- > 0;) {
      if (t.grow[line[j]] > 0 && !s.frozen[j]) {
        s.size[j] += free;
        break;
      }
    }
  } else if (!s.grow && free != 0 && std::fabs(free) < 0.5f) {
    for (std::size_t j = k; j-- > 0;) {
      if (t.shrink[line[j]] > 0) {
        s.size[j] += free;
        break;
      }
    }
  }
  return s;
}

// Moves the candidate size of the last item by units in the last place until
// its end lands exactly on `main_end`; false when four steps do not reach it.
bool snap_to_main_end(float position, float main_end, float& size) {
  float candidate = main_end - position;
  for (int step = 0; step < 4 && candidate > 0 && position + candidate != main_end; ++step) {
    const float toward = position + candidate < main_end ? std::numeric_limits<float>::infinity()
                                                         : -std::numeric_limits<float>::infinity();
    candidate = std::nextafter(candidate, toward);
  }
  if (candidate > 0 && position + candidate == main_end) {
    size = candidate;
    return true;
  }
  return false;
}

// Main positions of the line's items, before mirroring; may change the last size (end snap).
std::vector<float> place_along_main(LayoutBox& container, const css::StyleTable& styles,
                                    const FlexContainerValues& c, const std::vector<std::size_t>& line,
                                    FlexLineSizes& s, bool& auto_margin_placement) {
  const std::size_t k = line.size();
  std::vector<float> pos(k);
  std::vector<unsigned char> auto_start(k), auto_end(k);
  std::size_t autos = 0;
  for (std::size_t j = 0; j < k; ++j) {
    const LayoutBox& child = container.children[line[j]];
    auto_start[j] = margin_is_auto(child, styles, c.row ? "left" : "top") ? 1 : 0;
    auto_end[j] = margin_is_auto(child, styles, c.row ? "right" : "bottom") ? 1 : 0;
    autos += auto_start[j] + auto_end[j];
  }
  const float sum = sum_sizes(s.size);
  // An overflowing line keeps start, end and center alignment and overflows
  // as asked (CSS Flexbox 1 §8.2); auto margins and the distributions take
  // no negative space.
  const float overflowing = c.main_size - (sum + s.gaps);
  float remaining = overflowing < 0 ? 0.0f : overflowing;

  auto_margin_placement = remaining > 0 && autos > 0;
  if (auto_margin_placement) {
    const float share = remaining / static_cast<float>(autos);
    float cursor = c.main_start;
    for (std::size_t j = 0; j < k; ++j) {
      if (auto_start[j]) cursor += share;
      pos[j] = cursor;
      cursor += s.size[j] + c.main_gap;
      if (auto_end[j]) cursor += share;
    }
    return pos;
  }

  const std::string& justify = c.justify;
  const float items = static_cast<float>(k);
  float start = c.main_start;
  float spacing = c.main_gap;
  if (justify == "end" || justify == "flex-end" || justify == "unsafe end" || justify == "unsafe flex-end") {
    start = start + overflowing;
  } else if (justify == "center" || justify == "unsafe center") {
    start = start + overflowing * 0.5f;
  } else if (justify == "safe end" || justify == "safe flex-end") {
    start = start + remaining;
  } else if (justify == "safe center") {
    start = start + remaining * 0.5f;
  } else if (justify == "space-between") {
    if (k >= 2) spacing = spacing + remaining / (items - 1);
  } else if (justify == "space-around") {
    if (k >= 1) {
      start = start + remaining / (2 * items);
      spacing = spacing + remaining / items;
    }
  } else if (justify == "space-evenly") {
    if (k >= 1) {
      const float share = remaining / (items + 1);
      start = start + share;
      spacing = spacing + share;
    }
  }
  float cursor = start;
  for (std::size_t j = 0; j < k; ++j) {
    pos[j] = cursor;
    cursor += s.size[j] + spacing;
  }

  const bool end_aligned = justify == "end" || justify == "flex-end" || justify == "center";
  if (!c.reversed && !end_aligned && k > 0 && spacing == c.main_gap &&
      std::fabs(s.gaps + sum - c.main_size) < 0.5f) {
    snap_to_main_end(pos[k - 1], c.main_start + c.main_size, s.size[k - 1]);
  }
  return pos;
}

// Each item's cross size before stretching: an item with an aspect ratio
// takes it from its flexed main size.
std::vector<float> item_cross_sizes(const FlexItemTable& t, const std::vector<std::size_t>& line,
                                    const FlexLineSizes& s) {
  std::vector<float> cross(line.size());
  for (std::size_t j = 0; j < line.size(); ++j) {
    const AspectItem& a = t.aspect[line[j]];
    cross[j] = a.cross_per_main > 0 ? a.cross_for(s.size[j]) : t.cross_size[line[j]];
  }
  return cross;
}

float line_cross_size(const FlexItemTable& t, const std::vector<std::size_t>& line, std::span<const float> cross,
                      const FlexCrossShare& share) {
  if (share.single_line_fills) return share.single_line_size;
  float m = 0;
  for (std::size_t j = 0; j < line.size(); ++j)
    if (cross[j] + t.cross_outer[line[j]] > m) m = cross[j] + t.cross_outer[line[j]];
  return m + share.per_line_extra;
}

// A stretched cross size within the item's min and max cross sizes (CSS
// Flexbox 1 §9.4 step 11), `size` and the result as border-box sizes.
float clamp_cross_size(const css::StyleTable& styles, const LayoutBox& item, const FlexContainerValues& c, float size,
                       float inset, float em) {
  const css::ComputedStyle* s = style_of(styles, item);
  if (!s) return size;
  const auto max_value = s->get(c.row ? css::PropertyId::kMaxHeight : css::PropertyId::kMaxWidth);
  const auto min_value = s->get(c.row ? css::PropertyId::kMinHeight : css::PropertyId::kMinWidth);
  if (!max_value && !min_value) return size;
  const bool border_box = [&] {
    auto v = s->get(css::PropertyId::kBoxSizing);
    return v && base::trim_white_space(*v) == "border-box";
  }();
  auto limit = [&](std::optional<std::string_view> value) -> std::optional<float> {
    if (!value) return std::nullopt;
    const std::string_view v = base::trim_white_space(*value);
    if (v.empty() || v == "auto" || v == "none") return std::nullopt;
    if (v.find('%') != std::string_view::npos && !(c.cross_size > 0)) return std::nullopt;
    auto px = eval_length(v, em, c.cross_size);
    if (!px || !std::isfinite(*px)) return std::nullopt;
    return border_box ? *px : *px + inset;
  };
  if (auto mx = limit(max_value)) size = std::fmin(size, *mx);
  if (auto mn = limit(min_value)) size = std::fmax(size, *mn);
  return size;
}

}  // namespace

void place_flex_lines(LayoutBox& container, const css::StyleTable& styles, const FlexContainerValues& c,
                      const FlexItemTable& t, const std::vector<std::vector<std::size_t>>& lines,
                      const FlexCrossShare& share, std::span<const float> min_content_main) {
  float cross_cursor = share.first_line_cross;
  const float main_end = c.main_start + c.main_size;
  for (const auto& line : lines) {
    FlexLineSizes s = resolve_flexible_lengths(c, t, line, min_content_main);
    const std::vector<float> crosses = item_cross_sizes(t, line, s);
    const float line_cross = line_cross_size(t, line, crosses, share);
    bool auto_margins = false;
    std::vector<float> pos = place_along_main(container, styles, c, line, s, auto_margins);

    for (std::size_t j = 0; j < line.size(); ++j) {
      const std::size_t idx = line[j];
      const float size = s.size[j];
      const float main_pos = c.reversed ? main_end - (pos[j] - c.main_start) - size : pos[j];

      // "safe" keeps an overflowing item at the start; "unsafe" is the
      // default (CSS Box Alignment 3 §4.4).
      std::string_view align = t.alignment[idx];
      bool safe = false;
      if (align.starts_with("unsafe ")) {
        align = base::trim_white_space(align.substr(7));
      } else if (align.starts_with("safe ")) {
        align = base::trim_white_space(align.substr(5));
        safe = true;
      }
      const float outer = t.cross_outer[idx];
      const LayoutBox& item = container.children[idx];
      // Auto margins on the cross axis take the free space first, and an
      // item with one is not stretched (CSS Flexbox 1 §8.1, §8.3).
      const bool auto_cross_start = margin_is_auto(item, styles, c.row ? "top" : "left");
      const bool auto_cross_end = margin_is_auto(item, styles, c.row ? "bottom" : "right");
      const bool auto_cross = auto_cross_start || auto_cross_end;
      float item_cross;
      if (t.definite_cross[idx] || t.aspect[idx].cross_per_main > 0)
        item_cross = crosses[j];
      else if (align == "stretch" && !auto_cross)
        item_cross = clamp_cross_size(styles, item, c, line_cross - outer, t.cross_inset[idx], t.em[idx]);
      else
        item_cross = line_cross - outer < t.cross_size[idx] ? line_cross - outer : t.cross_size[idx];
      const float room = line_cross - (item_cross + outer);
      float offset;
      if (safe && room < 0)
        offset = c.wrap_reversed ? room : 0.0f;
      else if (auto_cross && room > 0)
        offset = auto_cross_start && auto_cross_end ? room * 0.5f : auto_cross_start ? room : 0.0f;
      else if (align == "self-end" || align == "self-start")
        // These follow the item's own writing mode, not wrap-reverse.
        offset = align == "self-end" ? room : 0.0f;
      else if (align == "end" || align == "flex-end")
        offset = c.wrap_reversed ? 0.0f : room;
      else if (align == "center")
        offset = room * 0.5f;
      else
        offset = c.wrap_reversed ? room : 0.0f;
      const float cross_pos = cross_cursor + offset;

      float cross_extent = item_cross - t.cross_inset[idx];
      if (cross_extent < 0) cross_extent = 0;
      LayoutBox& child = container.children[idx];
      if (c.row) {
        child.x = main_pos;
        child.y = cross_pos;
        child.width = size;
        child.height = cross_extent;
      } else {
        float main_extent = auto_margins ? size : size - t.main_inset[idx];
        if (main_extent < 0) main_extent = 0;
        child.x = cross_pos;
        child.y = main_pos;
        child.width = cross_extent;
        child.height = main_extent;
      }
    }
    cross_cursor += line_cross + c.cross_gap + share.spacing;
  }
}

}  // namespace layout
