// One layout_block call: guard and statistics, font size, fieldset, used
// sizes, replaced boxes, then the formatting path of the children.
#include "layout/block_layout.h"

#include "base/unicode.h"
#include "block/block_flow.h"
#include "block/used_sizes.h"
#include "css/computed_style.h"
#include "layout/driver.h"
#include "layout/layout_state.h"
#include "layout/length.h"
#include "lib/layout_switches.h"

namespace layout {

namespace {

bool is_out_of_flow_position(const css::ComputedStyle* style) {
  if (!style) return false;
  auto p = style->get("position");
  if (!p) return false;
  std::string_view v = base::trim_white_space(*p);
  return v == "absolute" || v == "fixed";
}

}  // namespace

const css::ComputedStyle* style_of(const StyleTable& styles, const LayoutBox& box) {
  if (!box.node) return nullptr;
  auto it = styles.find(*box.node);
  return it == styles.end() ? nullptr : &it->second;
}

void layout_block(LayoutBox& box, float x, float y, float available_width, float parent_font_size,
                  const StyleTable& styles, const TextMeasure& measure, std::optional<float> containing_height,
                  std::span<const FloatExclusion> inherited_floats) {
  if (layout_guard_enabled()) count_guarded_call(box.tag, box.node, box.children.size(), available_width);
  if (layout_stats_enabled()) record_layout_call(box.box_id);

  const css::ComputedStyle* style = style_of(styles, box);
  const float font_size = style ? length_px(style->get("font-size"), parent_font_size) : parent_font_size;
  box.font_size = font_size;

  if (box.tag && *box.tag == "fieldset" && layout_fieldset(box, x, y, available_width, parent_font_size, styles,
                                                           measure, containing_height, inherited_floats))
    return;

  const bool ignore_width = take_ignore_width();
  const std::optional<float> forced = take_forced_width();
  const bool saved_rtl = rtl_context();
  struct RestoreRtl {
    bool saved;
    ~RestoreRtl() { exchange_rtl_context(saved); }
  } restore_rtl{saved_rtl};

  UsedSizes sizes = resolve_used_sizes(SizingInput{box, style, font_size, x, y, available_width, containing_height,
                                                   ignore_width, forced, styles, measure});
  if (sizes.replaced_done) return;

  BlockContext ctx{box, style, styles, measure, font_size, containing_height, sizes, inherited_floats};
  // Tables, grid and flex containers, multi-column and vertical modes are
  // laid out by block flow until their own formatting lands.
  if (needs_inline_path(box, styles)) {
    finish_inline_block(ctx);
    return;
  }
  layout_block_flow(ctx);
}

void layout_cell_block(LayoutBox& box, float x, float y, float available_width, float parent_font_size,
                       const StyleTable& styles, const TextMeasure& measure) {
  set_forced_width(std::nullopt);
  if (box.colspan >= 2 && box.tag && (*box.tag == "td" || *box.tag == "th")) set_ignore_width(true);
  layout_block(box, x, y, available_width, parent_font_size, styles, measure, std::nullopt, {});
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
