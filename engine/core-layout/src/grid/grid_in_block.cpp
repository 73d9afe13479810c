// Grid containers inside block layout (CSS Grid 1 §11 track sizing and §10
// alignment, in this engine's shortened form): columns come from the column
// pass, rows from the items laid out once in their columns, then every item
// is laid out again at its aligned width and moved or stretched in its area
// (CSS Box Alignment 3 §6).
#include "grid/grid_in_block.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "base/unicode.h"
#include "css/computed_style.h"
#include "layout/alignment.h"
#include "layout/flex.h"
#include "layout/grid_columns.h"
#include "layout/grid_container.h"
#include "layout/grid_track_algorithm.h"
#include "layout/grid_tracks.h"
#include "layout/layout_state.h"
#include "layout/length.h"
#include "words/decimal_integer.h"

namespace layout {

namespace {

std::optional<std::string_view> grid_style_value(const css::ComputedStyle* style, std::string_view name) {
  if (!style) return std::nullopt;
  auto v = style->get(name);
  if (!v) return std::nullopt;
  return base::trim_white_space(*v);
}

// How many tracks a template lists, at least `floor`.
std::uint64_t template_track_count(const css::ComputedStyle* style, std::string_view name, std::uint64_t floor) {
  auto v = grid_style_value(style, name);
  if (!v) return floor;
  return std::max(parse_grid_tracks(*v), floor);
}

// Grid items are placed and painted in order-modified document order
// (CSS Grid 2 §5.4, CSS Flexbox 1 §5.4): a stable sort by "order".
void place_in_order_modified_order(std::vector<LayoutBox>& children, const css::StyleTable& styles) {
  std::vector<std::size_t> order(children.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  sort_flex_items(order, children, styles);
  bool moved = false;
  for (std::size_t i = 0; i < order.size(); ++i) moved = moved || order[i] != i;
  if (!moved) return;
  std::vector<LayoutBox> sorted;
  sorted.reserve(children.size());
  for (std::size_t i : order) sorted.push_back(std::move(children[i]));
  children = std::move(sorted);
}

bool stretches(std::string_view keyword) { return keyword.empty() || keyword == "normal" || keyword == "stretch"; }

struct ColumnTracks {
  std::vector<float> positions;
  std::vector<float> sizes;
  float gap = 0;
  float row_gap = 0;
  std::vector<LineName> line_names;
  std::uint64_t count = 1;  // columns items are placed in
  bool subgrid = false;     // sizes and positions are a parent grid's
  std::vector<TrackFunction> functions;
};

bool scroll_container(const css::ComputedStyle* style, bool horizontal) {
  auto v = grid_style_value(style, horizontal ? "overflow-x" : "overflow-y");
  if (!v) {
    auto both = grid_style_value(style, "overflow");
    if (!both) return false;
    std::string_view t = *both;
    const std::size_t space = t.find(' ');
    v = horizontal || space == std::string_view::npos ? t.substr(0, space) : base::trim_white_space(t.substr(space));
  }
  return *v == "hidden" || *v == "scroll" || *v == "auto";
}

// The tracks of one axis: the template's, then as many of the auto tracks,
// in turn, as the placed items need.
std::vector<TrackFunction> axis_functions(std::string_view tmpl, std::optional<std::string_view> autos,
                                          std::uint64_t count, std::optional<float> reference, float em, float gap) {
  std::vector<TrackFunction> fns;
  if (!tmpl.empty() && tmpl != "none") fns = parse_track_functions(tmpl, reference, em, gap);
  std::vector<TrackFunction> implicit;
  if (autos) implicit = parse_track_functions(*autos, reference, em, gap);
  if (implicit.empty()) implicit.push_back(TrackFunction{});
  for (TrackFunction& f : implicit) f.collapsible = false;
  for (std::size_t k = 0; fns.size() < count; ++k) fns.push_back(implicit[k % implicit.size()]);
  return fns;
}

// Auto-fit tracks no item lands in collapse to nothing (CSS Grid 2 §7.2.3.2).
std::vector<bool> collapse_empty_tracks(std::vector<TrackFunction>& fns, std::span<const GridPlacement> placements,
                                        bool columns) {
  std::vector<bool> occupied(fns.size(), false);
  for (const GridPlacement& p : placements) {
    const std::uint64_t first = columns ? p.column : p.row;
    const std::uint64_t span = columns ? p.column_span : p.row_span;
    for (std::uint64_t k = first; k < first + span && k < fns.size(); ++k) occupied[k] = true;
  }
  std::vector<bool> collapsed(fns.size(), false);
  for (std::size_t k = 0; k < fns.size(); ++k) {
    if (!fns[k].collapsible || occupied[k]) continue;
    fns[k] = TrackFunction{MinSizing::Fixed, 0, MaxSizing::Fixed, 0, true};
    collapsed[k] = true;
  }
  return collapsed;
}

// Track positions from `start`: each track after the one before and a gap,
// the gaps on either side of a collapsed track folded into one.
std::vector<float> track_positions(std::span<const float> sizes, const std::vector<bool>& collapsed, float start,
                                   float gap) {
  std::vector<float> positions(sizes.size());
  float x = start;
  bool any_before = false;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const bool gone = i < collapsed.size() && collapsed[i];
    if (!gone && any_before) x += gap;
    positions[i] = x;
    x += sizes[i];
    if (!gone) any_before = true;
  }
  return positions;
}

float tracks_extent(std::span<const float> positions, std::span<const float> sizes, float start) {
  return positions.empty() ? 0.0f : positions.back() + sizes.back() - start;
}

// The gaps an axis's tracks take: one fewer than the tracks that stand.
float effective_gap_total(const std::vector<bool>& collapsed, std::size_t n, float gap) {
  std::size_t standing = 0;
  for (std::size_t i = 0; i < n; ++i)
    if (!(i < collapsed.size() && collapsed[i])) ++standing;
  return standing > 1 ? gap * static_cast<float>(standing - 1) : 0.0f;
}

// Content distribution over the tracks that stand (CSS Box Alignment 3 §5.3,
// CSS Grid 2 §11.1): a collapsed track moves with the next standing one.
void align_tracks(std::vector<float>& positions, const std::vector<bool>& collapsed, std::string_view keyword,
                  float free) {
  std::size_t standing = 0;
  for (std::size_t i = 0; i < positions.size(); ++i)
    if (!(i < collapsed.size() && collapsed[i])) ++standing;
  const ContentAlignment shift = parse_content_alignment(keyword, free, standing);
  if (shift.offset == 0 && shift.gap == 0) return;
  std::size_t k = 0;
  for (std::size_t i = 0; i < positions.size(); ++i) {
    positions[i] += shift.offset + static_cast<float>(k) * shift.gap;
    if (!(i < collapsed.size() && collapsed[i])) ++k;
  }
}

// The gaps, line names and column count of the container; a subgrid's
// columns come whole from its parent.
ColumnTracks resolve_columns(const BlockContext& ctx, const GridAreas& areas, std::span<const float> max_content,
                             std::span<const float> min_content) {
  const LayoutBox& box = ctx.box;
  const css::ComputedStyle* style = ctx.style;
  const std::uint64_t largest_area_row = [&] {
    std::uint64_t n = 0;
    for (const auto& row : areas) n = std::max<std::uint64_t>(n, row.size());
    return n;
  }();
  const GridAreas* area_list = areas.empty() ? nullptr : &areas;

  std::uint64_t column_hint = area_list ? largest_area_row : template_track_count(style, "grid-template-columns", 1);
  std::vector<ItemColumn> hints = grid_item_placements(box.children, ctx.styles, area_list, column_hint);
  GridColumns pass = layout_grid(box, ctx.styles, ctx.font_size, max_content, min_content, hints);

  ColumnTracks out;
  out.gap = pass.column_gap;
  out.row_gap = pass.row_gap;
  out.line_names = std::move(pass.line_names);
  if (pass.subgrid) {
    out.subgrid = true;
    out.sizes = std::move(pass.widths);
    out.positions = std::move(pass.positions);
    out.count = std::max<std::uint64_t>(out.sizes.size(), 1);
    return out;
  }

  const bool column_flow = [&] {
    auto flow = grid_style_value(style, "grid-auto-flow");
    return flow && flow->find("column") != std::string_view::npos;
  }();
  const std::uint64_t rows_hint = template_track_count(style, "grid-template-rows", 1);
  const bool has_template_columns = grid_style_value(style, "grid-template-columns").has_value();
  out.functions = axis_functions(pass.track_text, std::nullopt, 0, box.width, ctx.font_size, out.gap);

  const std::uint64_t item_count = box.children.size();
  if (!area_list && column_flow && !has_template_columns)
    out.count = std::max<std::uint64_t>(1, (item_count + rows_hint - 1) / rows_hint);
  else
    out.count = std::max<std::uint64_t>({largest_area_row, out.functions.size(), 1});
  return out;
}

// The outer sizes of an item at a zero content size, in one axis.
float item_extras(const css::ComputedStyle* style, float font, float base, bool horizontal) {
  if (!style) return 0;
  const char* a = horizontal ? "left" : "top";
  const char* b = horizontal ? "right" : "bottom";
  return side_length_px(style, "margin", a, font, base) + side_length_px(style, "margin", b, font, base) +
         side_length_px(style, "padding", a, font, base) + side_length_px(style, "padding", b, font, base) +
         border_side_width(style, a, font) + border_side_width(style, b, font);
}

// A specified min-width / min-height as an outer size.
std::optional<float> specified_min(const css::ComputedStyle* style, float font, float base, bool horizontal,
                                   float extras) {
  auto v = grid_style_value(style, horizontal ? "min-width" : "min-height");
  if (!v || v->empty() || *v == "auto") return std::nullopt;
  if (v->find('%') != std::string_view::npos && !(base > 0)) return std::nullopt;
  auto px = eval_length(*v, font, base);
  if (!px || !(*px >= 0)) return std::nullopt;
  const bool border_box = grid_style_value(style, "box-sizing") == std::optional<std::string_view>("border-box");
  if (border_box) {
    const char* a = horizontal ? "left" : "top";
    const char* b = horizontal ? "right" : "bottom";
    const float margins = side_length_px(style, "margin", a, font, base) + side_length_px(style, "margin", b, font, base);
    return std::fmax(*px + margins, extras);
  }
  return *px + extras;
}

// A preferred size that is a length, not auto, a percentage or a keyword.
bool definite_preferred(const css::ComputedStyle* style, bool horizontal) {
  auto v = grid_style_value(style, horizontal ? "width" : "height");
  if (!v || v->empty() || *v == "auto" || v->find('%') != std::string_view::npos) return false;
  return !v->ends_with("content") && *v != "stretch" && *v != "fit-content";
}

float item_font(const css::ComputedStyle* style, float parent_font) {
  return style ? font_size_px(*style, parent_font) : parent_font;
}

// What each item contributes to the columns: its min-content and
// max-content widths as outer sizes, raised to its specified min-width.
std::vector<TrackItem> column_items(std::span<const LayoutBox* const> children,
                                    std::span<const GridPlacement> placements, const css::StyleTable& styles,
                                    float font_size, std::span<const float> max_content,
                                    std::span<const float> min_content) {
  std::vector<TrackItem> items;
  items.reserve(placements.size());
  for (std::size_t i = 0; i < placements.size() && i < children.size(); ++i) {
    const css::ComputedStyle* cs = style_of(styles, *children[i]);
    const float font = item_font(cs, font_size);
    TrackItem item;
    item.start = placements[i].column;
    item.span = placements[i].column_span;
    item.extras = item_extras(cs, font, 0.0f, true);  // percentages of the area are cyclic here
    item.max_content = (i < max_content.size() ? max_content[i] : 0.0f) + item.extras;
    item.min_content = (i < min_content.size() ? min_content[i] : 0.0f) + item.extras;
    item.min_content = std::fmin(item.min_content, item.max_content);
    item.min_size = specified_min(cs, font, 0.0f, true, item.extras);
    if (item.min_size) {
      item.min_content = std::fmax(item.min_content, *item.min_size);
      item.max_content = std::fmax(item.max_content, *item.min_size);
    }
    item.scroll_container = scroll_container(cs, true);
    item.sized = definite_preferred(cs, true);
    items.push_back(item);
  }
  return items;
}

// Sizes the columns over the placed items (CSS Grid 2 §12.3 for the columns)
// and aligns them by justify-content.
void size_columns(const BlockContext& ctx, ColumnTracks& columns, std::span<const GridPlacement> placements,
                  std::span<const float> max_content, std::span<const float> min_content) {
  if (columns.subgrid) return;
  const LayoutBox& box = ctx.box;
  const css::ComputedStyle* style = ctx.style;
  const float W = box.width;
  std::uint64_t n = columns.count;
  for (const GridPlacement& p : placements) n = std::max(n, p.column + p.column_span);
  std::vector<TrackFunction>& fns = columns.functions;
  {
    std::vector<TrackFunction> implicit = axis_functions("", grid_style_value(style, "grid-auto-columns"), n,
                                                         W, ctx.font_size, columns.gap);
    for (std::size_t k = fns.size(); k < n; ++k) fns.push_back(implicit[k]);
  }
  const std::vector<bool> collapsed = collapse_empty_tracks(fns, placements, true);
  std::vector<const LayoutBox*> children;
  children.reserve(box.children.size());
  for (const LayoutBox& child : box.children) children.push_back(&child);
  const std::vector<TrackItem> items =
      column_items(children, placements, ctx.styles, ctx.font_size, max_content, min_content);
  const std::string justify =
      alignment_keyword(style ? style->get(css::PropertyId::kJustifyContent) : std::nullopt,
                        style ? style->get(css::PropertyId::kPlaceContent) : std::nullopt, true);
  TrackSpace space;
  space.available = W - effective_gap_total(collapsed, fns.size(), columns.gap) +
                    (fns.size() > 1 ? columns.gap * static_cast<float>(fns.size() - 1) : 0.0f);
  space.stretch = stretches(justify);
  columns.sizes = run_track_sizing(fns, items, columns.gap, space);
  columns.count = fns.size();
  columns.positions = track_positions(columns.sizes, collapsed, box.x, columns.gap);
  const float used = tracks_extent(columns.positions, columns.sizes, box.x);
  align_tracks(columns.positions, collapsed, justify, W - used);
}

float area_width(const ColumnTracks& columns, const GridPlacement& p) {
  const std::size_t n = columns.sizes.size();
  if (p.column >= n) return 0;
  const std::size_t last = static_cast<std::size_t>(std::min<std::uint64_t>(p.column + p.column_span, n) - 1);
  if (columns.positions.size() == n) return columns.positions[last] + columns.sizes[last] - columns.positions[p.column];
  float sum = 0;
  for (std::size_t k = p.column; k <= last; ++k) sum += columns.sizes[k];
  return sum + columns.gap * static_cast<float>(last - p.column);
}

float column_start(const ColumnTracks& columns, const GridPlacement& p, float fallback) {
  return p.column < columns.positions.size() ? columns.positions[p.column] : fallback;
}

struct RowTracks {
  std::vector<float> positions;
  std::vector<float> sizes;
  std::vector<TrackFunction> functions;
};

// The items laid out in their columns; their outer heights are what they
// contribute to the rows.
std::vector<TrackItem> row_items(BlockContext& ctx, const ColumnTracks& columns,
                                 std::span<const GridPlacement> placements) {
  LayoutBox& box = ctx.box;
  std::vector<TrackItem> items;
  items.reserve(placements.size());
  for (std::size_t i = 0; i < placements.size() && i < box.children.size(); ++i) {
    const GridPlacement& p = placements[i];
    LayoutBox& item = box.children[i];
    const float x = column_start(columns, p, box.x);
    const float aw = area_width(columns, p);
    offer_subgrid_tracks(item, ctx.styles, p.column, p.column_span, columns.positions, columns.sizes, columns.gap);
    layout_block(item, x, box.y, aw, ctx.font_size, ctx.styles, ctx.measure, ctx.sizes.height, {});
    const css::ComputedStyle* cs = style_of(ctx.styles, item);
    const float font = item_font(cs, ctx.font_size);
    TrackItem t;
    t.start = p.row;
    t.span = p.row_span;
    t.extras = item_extras(cs, font, aw, false);
    t.min_content = t.max_content = outer_box_height(item);
    t.min_size = specified_min(cs, font, ctx.sizes.height.value_or(0.0f), false, t.extras);
    t.scroll_container = scroll_container(cs, false);
    t.sized = definite_preferred(cs, false);
    items.push_back(t);
  }
  return items;
}

RowTracks resolve_rows(const BlockContext& ctx, std::span<const TrackItem> items,
                       std::span<const GridPlacement> placements, std::uint64_t n, float row_gap) {
  const css::ComputedStyle* style = ctx.style;
  const std::string align = alignment_keyword(style ? style->get(css::PropertyId::kAlignContent) : std::nullopt,
                                              style ? style->get(css::PropertyId::kPlaceContent) : std::nullopt, false);
  const std::optional<float> height = ctx.sizes.height;
  std::string_view tmpl;
  if (auto t = grid_style_value(style, "grid-template-rows")) tmpl = *t;
  std::vector<TrackFunction> fns =
      axis_functions(tmpl, grid_style_value(style, "grid-auto-rows"), n, height, ctx.font_size, row_gap);
  const std::vector<bool> collapsed = collapse_empty_tracks(fns, placements, false);
  TrackSpace space;
  if (height)
    space.available = *height - effective_gap_total(collapsed, fns.size(), row_gap) +
                      (fns.size() > 1 ? row_gap * static_cast<float>(fns.size() - 1) : 0.0f);
  space.min_size = ctx.sizes.min_height;
  space.max_size = ctx.sizes.max_height;
  space.stretch = stretches(align);
  RowTracks rows;
  rows.sizes = run_track_sizing(fns, items, row_gap, space);
  rows.positions = track_positions(rows.sizes, collapsed, ctx.box.y, row_gap);
  rows.functions = std::move(fns);
  if (height) {
    const float used = tracks_extent(rows.positions, rows.sizes, ctx.box.y);
    align_tracks(rows.positions, collapsed, align, *height - used);
  }
  return rows;
}

// The self-alignment value of an item: its own, else the container's default.
std::string_view self_alignment(const css::ComputedStyle* item_style, std::string_view property,
                                std::string_view fallback) {
  auto v = grid_style_value(item_style, property);
  if (!v || v->empty() || *v == "auto") return fallback;
  return *v;
}

bool explicit_length(std::optional<std::string_view> v) { return v && !v->empty() && *v != "auto"; }

struct ItemEdges {
  float left = 0;    // padding + border
  float right = 0;
  float top = 0;
  float bottom = 0;
};

ItemEdges item_edges(const css::ComputedStyle* style, float font_size, float base) {
  ItemEdges e;
  if (!style) return e;
  e.left = side_length_px(style, "padding", "left", font_size, base) + border_side_width(style, "left", font_size);
  e.right = side_length_px(style, "padding", "right", font_size, base) + border_side_width(style, "right", font_size);
  e.top = side_length_px(style, "padding", "top", font_size, base) + border_side_width(style, "top", font_size);
  e.bottom =
      side_length_px(style, "padding", "bottom", font_size, base) + border_side_width(style, "bottom", font_size);
  return e;
}

struct GridArea {
  float x = 0;
  float y = 0;
  float width = 0;   // A
  float height = 0;  // B
};

struct SelfDefaults {
  std::string_view justify;
  std::string_view align;
};

// "normal" self-alignment of a grid item stretches it (CSS Box Alignment 3
// §6.1), except in the block axis for an item with a preferred aspect ratio,
// which keeps the size the ratio gives (CSS Grid 1 §6.6).
bool stretches_item(std::string_view value) { return value == "stretch" || value == "normal"; }

bool has_aspect_ratio(const css::ComputedStyle* style) {
  auto v = grid_style_value(style, "aspect-ratio");
  return v && !v->empty() && *v != "auto";
}

// Lays the item out at its justified width in its area, then stretches it to
// the area's height or moves it down by its alignment. Percentages of the
// item's margins and paddings resolve against the area (CSS Grid 1 §6.5), so
// the item is laid out with the area's width available and its content width
// imposed; its margin box is what stretches and aligns.
enum class SelfPosition { Stretch, Start, Center, End };

struct SelfAlignment {
  SelfPosition position = SelfPosition::Start;
  bool is_safe = false;  // an overflowing item falls back to start
};

// A self-alignment value read for one item: safe / unsafe, and the positions
// of CSS Box Alignment 3 §4.3 folded to start, center or end (self-start and
// self-end as start and end: the item's direction follows the grid's here).
SelfAlignment read_self_alignment(std::string_view value) {
  SelfAlignment a;
  if (value.starts_with("unsafe ")) {
    value = base::trim_white_space(value.substr(7));
  } else if (value.starts_with("safe ")) {
    a.is_safe = true;
    value = base::trim_white_space(value.substr(5));
  }
  if (stretches_item(value)) a.position = SelfPosition::Stretch;
  else if (value == "end" || value == "flex-end" || value == "self-end" || value == "right")
    a.position = SelfPosition::End;
  else if (value == "center")
    a.position = SelfPosition::Center;
  return a;
}

float aligned_offset(const SelfAlignment& a, float free) {
  float offset = 0;
  if (a.position == SelfPosition::End) offset = free;
  else if (a.position == SelfPosition::Center) offset = free * 0.5f;
  return a.is_safe ? std::fmax(offset, 0.0f) : offset;
}

// A used size within the item's min- and max- sizes of one axis (content box).
float clamp_to_limits(const css::ComputedStyle* style, bool horizontal, float font, float base, float edges,
                      float size) {
  const bool border_box = grid_style_value(style, "box-sizing") == std::optional<std::string_view>("border-box");
  auto limit = [&](std::string_view name) -> std::optional<float> {
    auto v = grid_style_value(style, name);
    if (!v || v->empty() || *v == "auto" || *v == "none") return std::nullopt;
    auto px = eval_length(*v, font, base);
    if (!px) return std::nullopt;
    return border_box ? std::fmax(0.0f, *px - edges) : *px;
  };
  if (auto mx = limit(horizontal ? "max-width" : "max-height")) size = std::fmin(size, *mx);
  if (auto mn = limit(horizontal ? "min-width" : "min-height")) size = std::fmax(size, *mn);
  return size;
}

// Lays the item out at its justified width in its area, then stretches it to
// the area's height or moves it down by its alignment. Percentages of the
// item's margins and paddings resolve against the area (CSS Grid 1 §6.5), so
// the item is laid out with the area's width available and its content width
// imposed; its margin box is what stretches and aligns. A stretched item
// keeps its content height only where its automatic minimum size is its
// content (CSS Grid 2 §6.6).
void place_item_in_area(BlockContext& ctx, LayoutBox& item, const GridArea& area, const GridPlacement& p,
                        const ColumnTracks& columns, const SelfDefaults& defaults, bool content_minimum) {
  const css::ComputedStyle* style = style_of(ctx.styles, item);
  const float item_font = style ? font_size_px(*style, ctx.font_size) : ctx.font_size;
  const ItemEdges edges = item_edges(style, item_font, area.width);
  const float margins = style ? side_length_px(style, "margin", "left", item_font, area.width) +
                                    side_length_px(style, "margin", "right", item_font, area.width)
                              : 0.0f;
  const bool border_box = grid_style_value(style, "box-sizing") == std::optional<std::string_view>("border-box");

  std::optional<float> width;
  if (auto w = grid_style_value(style, "width"); explicit_length(w)) width = eval_length(*w, ctx.font_size, area.width);

  const SelfAlignment justify = read_self_alignment(self_alignment(style, "justify-self", defaults.justify));
  const float h_edges = edges.left + edges.right;
  float w;
  float offset = 0;
  if (justify.position == SelfPosition::Stretch && !width) {
    w = clamp_to_limits(style, true, item_font, area.width, h_edges, std::fmax(0.0f, area.width - h_edges - margins));
  } else {
    if (width)
      w = border_box ? std::fmax(0.0f, *width - h_edges)
                     : std::fmax(0.0f, *width - scrollbar_room(style, true));
    else
      w = min_ignoring_nan(intrinsic_sizes(item, ctx.font_size, ctx.styles, ctx.measure), area.width);
    w = clamp_to_limits(style, true, item_font, area.width, h_edges, w);
    offset = aligned_offset(justify, area.width - (w + h_edges + margins));
  }

  set_forced_width(w);
  offer_subgrid_tracks(item, ctx.styles, p.column, p.column_span, columns.positions, columns.sizes, columns.gap);
  layout_block(item, area.x + offset, area.y, area.width, ctx.font_size, ctx.styles, ctx.measure, ctx.sizes.height, {});

  const std::string_view align_text = self_alignment(style, "align-self", defaults.align);
  const SelfAlignment align = read_self_alignment(align_text);
  const bool keeps_ratio = align_text == "normal" && has_aspect_ratio(style);
  // Stretching fills the area with the margin box (CSS Box Alignment 3
  // §6.1 "stretch"): the item's margins come off the area as well.
  if (align.position == SelfPosition::Stretch && !keeps_ratio &&
      !explicit_length(grid_style_value(style, "height"))) {
    const float vertical_margins = item.margin[kTop] + item.margin[kBottom];
    const float v_edges = edges.top + edges.bottom;
    float h = clamp_to_limits(style, false, item_font, ctx.sizes.height.value_or(0.0f), v_edges,
                              std::fmax(0.0f, area.height - v_edges - vertical_margins));
    if (content_minimum) h = max_ignoring_nan(h, item.height);
    item.height = h;
    return;
  }
  shift_box(item, 0, aligned_offset(align, area.height - outer_box_height(item)));
}

// One edge of an absolutely positioned child's grid area: a line number
// (negative from the end), "span N" against the other edge, or auto.
struct AreaEdge {
  std::optional<std::uint64_t> line;  // 1-based
  std::uint64_t span = 0;             // "span N"
};

AreaEdge parse_area_edge(std::string_view text, std::uint64_t tracks) {
  text = base::trim_white_space(text);
  AreaEdge e;
  if (text.starts_with("span")) {
    auto n = words::parse_signed_decimal(base::trim_white_space(text.substr(4)));
    e.span = n && *n > 0 ? static_cast<std::uint64_t>(std::min<std::int64_t>(*n, 10000)) : 1;
  } else if (!text.empty() && text != "auto") {
    e.line = parse_grid_line_number(text, tracks);
  }
  return e;
}

// The start and end edges an axis's placement gives ("grid-column" or its
// longhands).
std::pair<AreaEdge, AreaEdge> area_edges(const css::ComputedStyle* style, std::string_view axis,
                                         std::uint64_t tracks) {
  std::string start_text, end_text;
  const std::string name(axis);
  if (auto v = grid_style_value(style, name)) {
    const std::string_view t = *v;
    const std::size_t slash = t.find('/');
    start_text = std::string(t.substr(0, slash));
    if (slash != std::string_view::npos) end_text = std::string(t.substr(slash + 1));
  }
  if (auto v = grid_style_value(style, name + "-start")) start_text = std::string(*v);
  if (auto v = grid_style_value(style, name + "-end")) end_text = std::string(*v);
  AreaEdge start = parse_area_edge(start_text, tracks), end = parse_area_edge(end_text, tracks);
  if (start.span && end.line) start.line = *end.line > start.span ? *end.line - start.span : 1;
  if (end.span && start.line) end.line = *start.line + end.span;
  return {start, end};
}

// The grid area of an absolutely positioned child whose containing block is
// the grid container (CSS Grid 1 §9.1): the lines its placement names, each
// auto one (or one outside the grid) at the padding edge.
Rect positioned_grid_area(const LayoutBox& child, const Rect& padding_box, const css::StyleTable& styles,
                          const std::vector<float>& col_pos, const std::vector<float>& col_size,
                          const std::vector<float>& row_pos, const std::vector<float>& row_size) {
  const css::ComputedStyle* style = style_of(styles, child);
  if (!style) return padding_box;
  auto edge = [](const std::optional<std::uint64_t>& line, bool is_start, const std::vector<float>& pos,
                 const std::vector<float>& size, float fallback) {
    const std::uint64_t tracks = pos.size();
    if (!line || tracks == 0 || *line < 1 || *line > tracks + 1) return fallback;
    const std::size_t l = static_cast<std::size_t>(*line);
    // A start line sits at the start of the track after it, an end line at
    // the end of the track before it: the gaps stay outside.
    if (is_start) return l <= tracks ? pos[l - 1] : pos[tracks - 1] + size[tracks - 1];
    return l >= 2 ? pos[l - 2] + size[l - 2] : pos[0];
  };
  const auto [cs, ce] = area_edges(style, "grid-column", col_pos.size());
  const auto [rs, re] = area_edges(style, "grid-row", row_pos.size());
  const float x0 = edge(cs.line, true, col_pos, col_size, padding_box.x);
  const float x1 = edge(ce.line, false, col_pos, col_size, padding_box.x + padding_box.width);
  const float y0 = edge(rs.line, true, row_pos, row_size, padding_box.y);
  const float y1 = edge(re.line, false, row_pos, row_size, padding_box.y + padding_box.height);
  return Rect{x0, y0, std::fmax(x1 - x0, 0.0f), std::fmax(y1 - y0, 0.0f)};
}

}  // namespace

void layout_grid_container(BlockContext& ctx) {
  LayoutBox& box = ctx.box;
  const css::ComputedStyle* style = ctx.style;
  std::vector<LayoutBox> out_of_flow = take_out_of_flow_children(box, ctx.styles);
  place_in_order_modified_order(box.children, ctx.styles);
  GridAreas areas;
  if (auto a = grid_style_value(style, "grid-template-areas")) areas = parse_grid_template_areas(*a);

  const std::size_t n = box.children.size();
  std::vector<float> max_content, min_content;
  max_content.reserve(n);
  min_content.reserve(n);
  for (const LayoutBox& child : box.children) {
    max_content.push_back(intrinsic_sizes(child, ctx.font_size, ctx.styles, ctx.measure));
    min_content.push_back(min_content_width(child, ctx.font_size, ctx.styles, ctx.measure));
  }
  ColumnTracks columns = resolve_columns(ctx, areas, max_content, min_content);

  GridFlow flow;
  flow.areas = areas.empty() ? nullptr : &areas;
  flow.line_names = columns.line_names;
  flow.columns = columns.count;
  flow.row_hint = template_track_count(style, "grid-template-rows", 1);
  flow.row_tracks = flow.row_hint;
  if (auto f = grid_style_value(style, "grid-auto-flow")) flow.column_flow = f->find("column") != std::string_view::npos;
  const std::vector<GridPlacement> placements = place_grid_items(box.children, ctx.styles, flow);
  size_columns(ctx, columns, placements, max_content, min_content);

  std::uint64_t row_count = 0;
  for (const GridPlacement& p : placements) row_count = std::max(row_count, p.row + p.row_span);
  // The explicit rows exist whether or not items fill them (CSS Grid 1 §7.1).
  row_count = std::max<std::uint64_t>(std::max<std::uint64_t>(row_count, flow.row_hint), 1);

  const std::vector<TrackItem> row_list = row_items(ctx, columns, placements);
  const RowTracks rows = resolve_rows(ctx, row_list, placements, row_count, columns.row_gap);
  row_count = rows.sizes.size();

  SelfDefaults defaults{"normal", "normal"};
  if (auto j = grid_style_value(style, "justify-items")) defaults.justify = *j;
  if (auto a = grid_style_value(style, "align-items")) defaults.align = *a;
  for (std::size_t i = 0; i < placements.size() && i < box.children.size(); ++i) {
    const GridPlacement& p = placements[i];
    GridArea area;
    area.x = column_start(columns, p, box.x);
    area.width = area_width(columns, p);
    area.y = p.row < rows.positions.size() ? rows.positions[p.row] : box.y;
    const std::uint64_t last = std::min(row_count - 1, p.row + p.row_span - 1);
    area.height = rows.positions[last] + rows.sizes[last] - area.y;
    const bool content_minimum = i < row_list.size() && content_minimum_applies(rows.functions, row_list[i]);
    place_item_in_area(ctx, box.children[i], area, p, columns, defaults, content_minimum);
  }

  // Right to left, the columns run from the right edge (CSS Grid 1 §7.1,
  // CSS Writing Modes 4 §2.1): the left-to-right placement mirrored in the
  // content box, which turns start and end alignment along with it.
  if (grid_style_value(style, "direction") == std::optional<std::string_view>("rtl"))
    mirror_children_horizontally(box);
  // Relatively positioned items move once laid out in their areas.
  for (LayoutBox& child : box.children)
    offset_relative_box(child, style_of(ctx.styles, child), ctx.font_size, box.width, ctx.sizes.height);

  const float bottom = rows.positions.empty() ? box.y : rows.positions.back() + rows.sizes.back();
  float h = ctx.sizes.height ? *ctx.sizes.height : std::fmax(0.0f, bottom - box.y);
  if (ctx.sizes.max_height) h = min_ignoring_nan(h, *ctx.sizes.max_height);
  if (ctx.sizes.min_height) h = max_ignoring_nan(h, *ctx.sizes.min_height);
  box.height = h;
  layout_positioned_children(box, std::move(out_of_flow), ctx.font_size, ctx.styles, ctx.measure,
                             [&](const LayoutBox& child, const Rect& padding_box) {
                               return positioned_grid_area(child, padding_box, ctx.styles, columns.positions,
                                                           columns.sizes, rows.positions, rows.sizes);
                             });
}

float grid_intrinsic_width(const LayoutBox& box, std::span<const LayoutBox* const> children,
                           const css::ComputedStyle* style, float font, float gap, const css::StyleTable& styles,
                           const TextMeasure& measure, bool min_content) {
  std::vector<const LayoutBox*> ordered(children.begin(), children.end());
  std::stable_sort(ordered.begin(), ordered.end(), [&](const LayoutBox* a, const LayoutBox* b) {
    return flex_order_key(std::span<const LayoutBox>(a, 1), styles, 0) <
           flex_order_key(std::span<const LayoutBox>(b, 1), styles, 0);
  });
  children = ordered;
  GridAreas areas;
  if (auto a = grid_style_value(style, "grid-template-areas")) areas = parse_grid_template_areas(*a);
  std::uint64_t largest_area_row = 0;
  for (const auto& row : areas) largest_area_row = std::max<std::uint64_t>(largest_area_row, row.size());
  const auto tmpl = grid_style_value(style, "grid-template-columns");
  CleanedTemplate cleaned;
  if (tmpl && *tmpl != "none") cleaned = strip_line_names(*tmpl);
  std::vector<TrackFunction> fns = axis_functions(cleaned.text, std::nullopt, 0, std::nullopt, font, gap);

  GridFlow flow;
  flow.areas = areas.empty() ? nullptr : &areas;
  flow.line_names = cleaned.names;
  flow.row_hint = template_track_count(style, "grid-template-rows", 1);
  flow.row_tracks = flow.row_hint;
  if (auto f = grid_style_value(style, "grid-auto-flow")) flow.column_flow = f->find("column") != std::string_view::npos;
  if (areas.empty() && flow.column_flow && !tmpl)
    flow.columns = std::max<std::uint64_t>(1, (children.size() + flow.row_hint - 1) / flow.row_hint);
  else
    flow.columns = std::max<std::uint64_t>({largest_area_row, fns.size(), 1});
  const std::vector<GridPlacement> placements = place_grid_items(children, styles, flow);

  std::uint64_t n = flow.columns;
  for (const GridPlacement& p : placements) n = std::max(n, p.column + p.column_span);
  const std::vector<TrackFunction> implicit =
      axis_functions("", grid_style_value(style, "grid-auto-columns"), n, std::nullopt, font, gap);
  for (std::size_t k = fns.size(); k < n; ++k) fns.push_back(implicit[k]);
  const std::vector<bool> collapsed = collapse_empty_tracks(fns, placements, true);

  std::vector<float> max_content, min_content_widths;
  max_content.reserve(children.size());
  min_content_widths.reserve(children.size());
  for (const LayoutBox* child : children) {
    max_content.push_back(intrinsic_sizes(*child, font, styles, measure));
    min_content_widths.push_back(min_content_width(*child, font, styles, measure));
  }
  const std::vector<TrackItem> items = column_items(children, placements, styles, font, max_content, min_content_widths);
  TrackSpace space;
  space.min_content = min_content;
  const std::vector<float> sizes = run_track_sizing(fns, items, gap, space);
  float total = effective_gap_total(collapsed, sizes.size(), gap);
  for (float v : sizes) total += v;
  return max_ignoring_nan(total, 0.0f);
}

}  // namespace layout
