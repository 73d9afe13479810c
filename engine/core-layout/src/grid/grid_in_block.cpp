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
#include "layout/grid_columns.h"
#include "layout/grid_container.h"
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

bool stretches(std::string_view keyword) { return keyword.empty() || keyword == "normal" || keyword == "stretch"; }

struct ColumnTracks {
  std::vector<float> positions;
  std::vector<float> sizes;
  float gap = 0;
  float row_gap = 0;
  std::vector<LineName> line_names;
  std::uint64_t count = 1;  // columns items are placed in
};

// The columns: the column pass, the count of columns items are placed in, the
// widths of a column flow without template columns, and justify-content.
ColumnTracks resolve_columns(const BlockContext& ctx, const GridAreas& areas, std::span<const float> max_content,
                             std::span<const float> min_content) {
  const LayoutBox& box = ctx.box;
  const css::ComputedStyle* style = ctx.style;
  const float W = box.width;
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

  const bool column_flow = [&] {
    auto flow = grid_style_value(style, "grid-auto-flow");
    return flow && flow->find("column") != std::string_view::npos;
  }();
  const std::uint64_t rows_hint = template_track_count(style, "grid-template-rows", 1);
  auto tmpl = grid_style_value(style, "grid-template-columns");
  const bool has_template_columns = tmpl.has_value();
  const std::string justify =
      alignment_keyword(style ? style->get(css::PropertyId::kJustifyContent) : std::nullopt,
                        style ? style->get(css::PropertyId::kPlaceContent) : std::nullopt, true);

  const std::uint64_t item_count = box.children.size();
  const bool sized_by_items = !area_list && column_flow && !has_template_columns;
  if (sized_by_items) {
    out.count = std::max<std::uint64_t>(1, (item_count + rows_hint - 1) / rows_hint);
  } else if (!area_list) {
    out.count = std::max<std::uint64_t>(pass.widths.size(), 1);
  } else {
    out.count = std::max<std::uint64_t>({largest_area_row, pass.widths.size(), 1});
  }

  if (sized_by_items) {
    // Each column as wide as its widest item, within 0.9 × W.
    std::vector<float> widths(out.count, 0.0f);
    for (std::size_t i = 0; i < max_content.size(); ++i) {
      const std::uint64_t c = i / rows_hint;
      if (c < out.count) widths[c] = max_ignoring_nan(widths[c], min_ignoring_nan(max_content[i], 0.9f * W));
    }
    out.sizes = size_grid_axis(std::nullopt, grid_style_value(style, "grid-auto-columns"), out.count, W, true, W,
                               ctx.font_size, out.gap, widths, stretches(justify));
    snap_last_track(out.sizes, box.x, out.gap, W);
    out.positions.reserve(out.sizes.size());
    float x = box.x;
    for (float s : out.sizes) {
      out.positions.push_back(x);
      x = x + s + out.gap;
    }
  } else if (pass.widths.size() >= out.count) {
    out.sizes = std::move(pass.widths);
    out.positions = std::move(pass.positions);
  } else {
    const float c = static_cast<float>(out.count);
    const float w = std::fmax(0.0f, (W - out.gap * (c - 1)) / c);
    out.sizes.assign(out.count, w);
    out.positions.reserve(out.count);
    for (std::uint64_t i = 0; i < out.count; ++i)
      out.positions.push_back(box.x + static_cast<float>(i) * (out.gap + w));
  }

  float used = 0;
  for (float s : out.sizes) used += s;
  const std::size_t n = out.sizes.size();
  if (n > 0) used += out.gap * static_cast<float>(n - 1);
  const ContentAlignment shift = parse_content_alignment(justify, W - used, n);
  if (shift.offset != 0 || shift.gap != 0) out.positions = grid_track_offsets(out.positions, 0, shift.offset, shift.gap);
  return out;
}

float area_width(const ColumnTracks& columns, const GridPlacement& p) {
  float sum = 0;
  for (std::uint64_t k = p.column; k < p.column + p.column_span && k < columns.sizes.size(); ++k)
    sum += columns.sizes[k];
  return sum + columns.gap * static_cast<float>(p.column_span - 1);
}

float column_start(const ColumnTracks& columns, const GridPlacement& p, float fallback) {
  return p.column < columns.positions.size() ? columns.positions[p.column] : fallback;
}

struct RowTracks {
  std::vector<float> positions;
  std::vector<float> sizes;
};

// Row contents from the items laid out in their columns: single-row items
// first, then every spanning item grows the rows it spans evenly.
std::vector<float> row_contents(BlockContext& ctx, const ColumnTracks& columns,
                                std::span<const GridPlacement> placements, std::uint64_t rows) {
  LayoutBox& box = ctx.box;
  std::vector<float> contents(rows, 0.0f);
  std::vector<float> outer(placements.size(), 0.0f);
  for (std::size_t i = 0; i < placements.size() && i < box.children.size(); ++i) {
    const GridPlacement& p = placements[i];
    LayoutBox& item = box.children[i];
    const float x = column_start(columns, p, box.x);
    offer_subgrid_tracks(item, ctx.styles, p.column, p.column_span, columns.positions, columns.sizes, columns.gap);
    layout_block(item, x, box.y, area_width(columns, p), ctx.font_size, ctx.styles, ctx.measure, ctx.sizes.height, {});
    outer[i] = outer_box_height(item);
    if (p.row_span == 1) contents[p.row] = max_ignoring_nan(contents[p.row], outer[i]);
  }
  for (std::size_t i = 0; i < placements.size() && i < box.children.size(); ++i) {
    const GridPlacement& p = placements[i];
    if (p.row_span == 1) continue;
    const std::uint64_t last = std::min(p.row + p.row_span - 1, rows - 1);
    const std::uint64_t k = last - p.row + 1;
    float sum = columns.row_gap * static_cast<float>(k - 1);
    for (std::uint64_t r = p.row; r <= last; ++r) sum += contents[r];
    if (outer[i] > sum) {
      const float grow = (outer[i] - sum) / static_cast<float>(k);
      for (std::uint64_t r = p.row; r <= last; ++r) contents[r] += grow;
    }
  }
  return contents;
}

RowTracks resolve_rows(const BlockContext& ctx, std::span<const float> contents, float row_gap) {
  const css::ComputedStyle* style = ctx.style;
  const std::uint64_t n = contents.size();
  const std::string align = alignment_keyword(style ? style->get(css::PropertyId::kAlignContent) : std::nullopt,
                                              style ? style->get(css::PropertyId::kPlaceContent) : std::nullopt, false);
  const std::optional<float> height = ctx.sizes.height;
  RowTracks rows;
  rows.sizes = size_grid_axis(grid_style_value(style, "grid-template-rows"),
                              grid_style_value(style, "grid-auto-rows"), n, height.value_or(0.0f),
                              height.has_value(), height.value_or(0.0f), ctx.font_size, row_gap, contents,
                              stretches(align));
  rows.sizes.resize(n, 0.0f);
  ContentAlignment shift;
  if (height) {
    float used = row_gap * static_cast<float>(n - 1);
    for (float s : rows.sizes) used += s;
    shift = parse_content_alignment(align, *height - used, n);
  }
  rows.positions.reserve(n);
  float y = ctx.box.y;
  for (std::uint64_t k = 0; k < n; ++k) {
    rows.positions.push_back(y + shift.offset + static_cast<float>(k) * shift.gap);
    y = y + rows.sizes[k] + row_gap;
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
void place_item_in_area(BlockContext& ctx, LayoutBox& item, const GridArea& area, const GridPlacement& p,
                        const ColumnTracks& columns, const SelfDefaults& defaults) {
  const css::ComputedStyle* style = style_of(ctx.styles, item);
  const float item_font = style ? length_px(style->get(css::PropertyId::kFontSize), ctx.font_size) : ctx.font_size;
  const ItemEdges edges = item_edges(style, item_font, area.width);
  const float margins = style ? side_length_px(style, "margin", "left", item_font, area.width) +
                                    side_length_px(style, "margin", "right", item_font, area.width)
                              : 0.0f;
  const bool border_box = grid_style_value(style, "box-sizing") == std::optional<std::string_view>("border-box");

  std::optional<float> width;
  if (auto w = grid_style_value(style, "width"); explicit_length(w)) width = eval_length(*w, ctx.font_size, area.width);

  const std::string_view justify = self_alignment(style, "justify-self", defaults.justify);
  float w;
  float offset = 0;
  if (stretches_item(justify) && !width) {
    w = std::fmax(0.0f, area.width - edges.left - edges.right - margins);
  } else {
    if (width)
      w = border_box ? std::fmax(0.0f, *width - edges.left - edges.right) : *width;
    else
      w = min_ignoring_nan(intrinsic_sizes(item, ctx.font_size, ctx.styles, ctx.measure), area.width);
    const float outer = w + edges.left + edges.right + margins;
    if (justify == "end" || justify == "right" || justify == "flex-end" || justify == "safe end")
      offset = area.width - outer;
    else if (justify == "center" || justify == "safe center")
      offset = (area.width - outer) * 0.5f;
    offset = std::fmax(offset, 0.0f);
  }

  set_forced_width(w);
  offer_subgrid_tracks(item, ctx.styles, p.column, p.column_span, columns.positions, columns.sizes, columns.gap);
  layout_block(item, area.x + offset, area.y, area.width, ctx.font_size, ctx.styles, ctx.measure, ctx.sizes.height, {});

  const std::string_view align = self_alignment(style, "align-self", defaults.align);
  const bool keeps_ratio = align == "normal" && has_aspect_ratio(style);
  // Stretching fills the area with the margin box (CSS Box Alignment 3
  // §6.1 "stretch"): the item's margins come off the area as well.
  if (stretches_item(align) && !keeps_ratio && !explicit_length(grid_style_value(style, "height"))) {
    const float vertical_margins = item.margin[kTop] + item.margin[kBottom];
    item.height =
        max_ignoring_nan(item.height, std::fmax(0.0f, area.height - edges.top - edges.bottom - vertical_margins));
    return;
  }
  const float outer = outer_box_height(item);
  if (align == "end" || align == "flex-end")
    shift_box(item, 0, area.height - outer);
  else if (align == "center")
    shift_box(item, 0, (area.height - outer) * 0.5f);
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
  const ColumnTracks columns = resolve_columns(ctx, areas, max_content, min_content);

  GridFlow flow;
  flow.areas = areas.empty() ? nullptr : &areas;
  flow.line_names = columns.line_names;
  flow.columns = columns.count;
  flow.row_hint = template_track_count(style, "grid-template-rows", 1);
  flow.row_tracks = flow.row_hint;
  if (auto f = grid_style_value(style, "grid-auto-flow")) flow.column_flow = f->find("column") != std::string_view::npos;
  const std::vector<GridPlacement> placements = place_grid_items(box.children, ctx.styles, flow);

  std::uint64_t row_count = 0;
  for (const GridPlacement& p : placements) row_count = std::max(row_count, p.row + p.row_span);
  // The explicit rows exist whether or not items fill them (CSS Grid 1 §7.1).
  row_count = std::max<std::uint64_t>(std::max<std::uint64_t>(row_count, flow.row_hint), 1);

  const std::vector<float> contents = row_contents(ctx, columns, placements, row_count);
  const RowTracks rows = resolve_rows(ctx, contents, columns.row_gap);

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
    place_item_in_area(ctx, box.children[i], area, p, columns, defaults);
  }

  // Right to left, the columns run from the right edge (CSS Grid 1 §7.1,
  // CSS Writing Modes 4 §2.1): the left-to-right placement mirrored in the
  // content box, which turns start and end alignment along with it.
  if (grid_style_value(style, "direction") == std::optional<std::string_view>("rtl"))
    mirror_children_horizontally(box);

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

}  // namespace layout
