// One layout_block call: guard and statistics, font size, fieldset, used
// sizes, replaced boxes, then the formatting path of the children.
#include "layout/block_layout.h"

#include <cmath>

#include "block/style_lookup.h"
#include "base/unicode.h"
#include "block/block_flow.h"
#include "block/containing_blocks.h"
#include "block/float_context.h"
#include "block/position_values.h"
#include "block/replaced_content.h"
#include "block/used_sizes.h"
#include "flex/flex_in_block.h"
#include "grid/grid_in_block.h"
#include "inline/inline_layout.h"
#include "inline/owned_layout.h"
#include "css/computed_style.h"
#include "layout/driver.h"
#include "layout/layout_state.h"
#include "layout/length.h"
#include "layout/table.h"
#include "lib/layout_switches.h"

namespace layout {

namespace {

enum class Formatting { Table, Grid, Flex, Inline, MultiColumn, Vertical, BlockFlow };

bool all_children_block(const LayoutBox& box) {
  if (box.children.empty()) return false;
  for (const LayoutBox& child : box.children)
    if (child.kind != BoxKind::Block) return false;
  return true;
}

// Which formatting lays out the children, tested in this order: the table
// tag, grid and flex displays (with children), inline content, columns,
// vertical writing modes, else block flow.
Formatting choose_formatting(const LayoutBox& box, const css::ComputedStyle* style, const StyleTable& styles) {
  if (table_part_of(box) == TablePart::Table) return Formatting::Table;
  std::string_view display = style ? style->display() : std::string_view("block");
  if (!box.children.empty() && (display == "grid" || display == "inline-grid")) return Formatting::Grid;
  if (!box.children.empty() && (display == "flex" || display == "inline-flex")) return Formatting::Flex;
  if (needs_inline_path(box, styles)) return Formatting::Inline;
  if (style && (style->get(css::PropertyId::kColumnCount) || style->get(css::PropertyId::kColumnWidth)) && all_children_block(box))
    return Formatting::MultiColumn;
  if (vertical_direction(style) && all_children_block(box)) return Formatting::Vertical;
  return Formatting::BlockFlow;
}

}  // namespace

const css::ComputedStyle* style_of(const StyleTable& styles, const LayoutBox& box) {
  return box.node ? node_style(styles, *box.node) : nullptr;
}

namespace {

// layout_block, which also tells `content_end` (when given) where the flow of
// the box's children ended.
void lay_out_block(LayoutBox& box, float x, float y, float available_width, float parent_font_size,
                   const StyleTable& styles, const TextMeasure& measure, std::optional<float> containing_height,
                   std::span<const FloatExclusion> inherited_floats, std::optional<float>* content_end) {
  const bool owns_subtree = take_owned_layout(box);
  box.children_adjoin_memo = 0;
  if (layout_guard_enabled()) count_guarded_call(box.tag.as_optional(), box.node, box.children.size(), available_width);
  if (layout_stats_enabled()) record_layout_call(box.box_id);

  const css::ComputedStyle* style = style_of(styles, box);
  const ChStyleScope ch_style(style);
  const float font_size = style ? font_size_px(*style, parent_font_size) : parent_font_size;
  box.font_size = font_size;

  const std::optional<float> percent_base = take_forced_percent_base();
  const bool ignore_height_limits = take_ignore_height_limits();
  if (box.tag && *box.tag == "fieldset" && layout_fieldset(box, x, y, available_width, parent_font_size, styles,
                                                           measure, containing_height, inherited_floats))
    return;

  const bool ignore_width = take_ignore_width();
  const std::optional<float> forced = take_forced_width();
  const std::optional<float> forced_cross = take_forced_height();
  const std::optional<float> definite = take_definite_height();
  const bool saved_rtl = rtl_context();
  struct RestoreRtl {
    bool saved;
    ~RestoreRtl() { exchange_rtl_context(saved); }
  } restore_rtl{saved_rtl};

  UsedSizes sizes = resolve_used_sizes(SizingInput{box, style, font_size, x, y, available_width, containing_height,
                                                   ignore_width, forced, percent_base, styles, measure});
  if (ignore_height_limits) {
    sizes.min_height.reset();
    sizes.max_height.reset();
  }
  if (sizes.replaced_done) {
    set_failed_image_baseline(box, style, font_size, measure);
    return;
  }
  const Formatting formatting = choose_formatting(box, style, styles);
  // A column flex item's flexed height is definite (CSS Flexbox 1 §9.8):
  // its children's percentages resolve against it.
  if (definite && !sizes.height) sizes.height = definite;

  // The floats around the box are measured from its containing block's
  // content edges, its own margins, borders and padding lying between: its
  // content sees them from its own edges, and the floats placed inside it
  // go back out measured from the containing block's (CSS 2.2 §9.5).
  const float inset_left = box.x - x;
  const float inset_right = x + available_width - (box.x + box.width);
  const bool inset =
      std::isfinite(inset_left) && std::isfinite(inset_right) && (inset_left != 0 || inset_right != 0);
  std::vector<FloatExclusion> seen_floats;
  if (inset && !inherited_floats.empty()) {
    seen_floats = floats_seen_from_inset(inherited_floats, inset_left, inset_right);
    inherited_floats = seen_floats;
  }
  struct PlacedFloatsOut {
    std::size_t mark;
    float left, right;
    bool inset;
    ~PlacedFloatsOut() {
      if (inset) measure_placed_floats_from_outer_edges(mark, left, right);
    }
  } placed_out{placed_float_count(), inset_left, inset_right, inset};

  // Every formatting path provides its containing blocks, so that the
  // positioned descendants of inline, flex and grid content see them too.
  const ContainingBlockScope containing_blocks(box, style, sizes.height);
  BlockContext ctx{box,   style, styles, measure, font_size, containing_height, sizes, inherited_floats,
                   &containing_blocks, owns_subtree, placed_out.mark};
  ctx.content_end = content_end;
  switch (formatting) {
    case Formatting::Inline:
      finish_inline_block(ctx, layout_inline_content(ctx));
      return;
    case Formatting::Flex:
      layout_flex_container(ctx, forced_cross);
      return;
    case Formatting::Grid:
      layout_grid_container(ctx);
      return;
    case Formatting::MultiColumn:
      layout_multi_column(ctx);
      return;
    case Formatting::Table:
      layout_table(box, font_size, styles, measure);
      return;
    case Formatting::Vertical:
      layout_vertical_writing(ctx, *vertical_direction(style));
      return;
    case Formatting::BlockFlow:
      layout_block_flow(ctx);
      return;
  }
}

}  // namespace

void layout_block(LayoutBox& box, float x, float y, float available_width, float parent_font_size,
                  const StyleTable& styles, const TextMeasure& measure, std::optional<float> containing_height,
                  std::span<const FloatExclusion> inherited_floats) {
  lay_out_block(box, x, y, available_width, parent_font_size, styles, measure, containing_height, inherited_floats,
                nullptr);
}

std::optional<float> layout_cell_block(LayoutBox& box, float x, float y, float available_width,
                                       float parent_font_size, const StyleTable& styles, const TextMeasure& measure) {
  set_forced_width(std::nullopt);
  // A cell's own width sized its column; the cell box fills the columns it spans.
  if (table_part_of(box) == TablePart::Cell) set_ignore_width(true);
  std::optional<float> content_end;
  lay_out_block(box, x, y, available_width, parent_font_size, styles, measure, std::nullopt, {}, &content_end);
  if (!content_end) return std::nullopt;
  return std::fmax(*content_end - box.y, 0.0f);
}

std::vector<LayoutBox> take_out_of_flow_children(LayoutBox& box, const StyleTable& styles) {
  std::vector<LayoutBox> taken;
  std::vector<LayoutBox> kept;
  kept.reserve(box.children.size());
  for (LayoutBox& child : box.children) {
    if (is_out_of_flow_position(style_of(styles, child)))
      taken.push_back(std::move(child));
    else
      kept.push_back(std::move(child));
  }
  box.children = std::move(kept);
  return taken;
}

}  // namespace layout
