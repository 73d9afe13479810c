// Block flow (CSS 2.2 §9.4.1 and §8.3.1 collapsing margins, simplified as
// this engine does): children stacked from a cursor, adjacent vertical
// margins collapsed, empty boxes collapsing through, relative offsets,
// floats and clearance beside the flow (§9.5), positioned children out of
// it (§10.3.7); then the end of the block (§10.6.3 auto heights,
// min/max-height).
#include "block/block_flow.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "base/ascii.h"
#include "base/unicode.h"
#include "block/containing_blocks.h"
#include "block/float_context.h"
#include "block/inside_marker.h"
#include "block/outside_marker.h"
#include "css/computed_style.h"
#include "inline/inline_layout.h"
#include "inline/owned_layout.h"
#include "layout/font_faces.h"
#include "layout/layout_state.h"
#include "layout/length.h"
#include "layout/table.h"

namespace layout {

namespace {

bool margins_adjoin_through(const LayoutBox& box, const css::ComputedStyle* style, const StyleTable& styles);

std::string_view trimmed_prop(const css::ComputedStyle* style, css::PropertyId name, std::string_view fallback) {
  if (!style) return fallback;
  auto v = style->get(name);
  return v ? base::trim_white_space(*v) : fallback;
}

// The fragments one inline child of the flow placed on a line box that
// runs on past floats into the next inline child.
struct LineParts {
  std::size_t owner = 0;  // the child among the flow's children
  std::size_t first_fragment = 0;
  std::size_t end_fragment = 0;
};

// The earlier parts of a line box move down to the baseline its later part
// set (CSS 2.2 §10.8: one baseline for the whole line box).
void lower_line_parts(LayoutBox& flow, const std::vector<LineParts>& parts, float drop) {
  if (!(drop > 0)) return;
  for (const LineParts& part : parts) {
    if (part.owner >= flow.children.size()) continue;
    LayoutBox& owner = flow.children[part.owner];
    const std::size_t end = std::min(part.end_fragment, owner.children.size());
    for (std::size_t i = part.first_fragment; i < end; ++i) shift_box(owner.children[i], 0, drop);
    // The part is its child's last line, whose baseline the child reports.
    if (owner.baseline) *owner.baseline += drop;
  }
}

// What stays with the last word of the inline child at `index` when floats
// follow it with no space on either side and inline content glued to them
// follows the floats (offer_trailing_glue): the floats' margin boxes and
// the first unbreakable run of that content.
std::optional<float> trailing_glue(const std::vector<LayoutBox>& children, std::size_t index, float available,
                                   float em, const StyleTable& styles, const TextMeasure& measure) {
  std::size_t next = index + 1;
  for (; next < children.size(); ++next) {
    const LayoutBox& c = children[next];
    const css::ComputedStyle* cs = style_of(styles, c);
    const std::string_view side = trimmed_prop(cs, css::PropertyId::kFloat, "none");
    if (side != "left" && side != "right") break;
    const std::string_view position = trimmed_prop(cs, css::PropertyId::kPosition, "static");
    if (c.space_before || position == "absolute" || position == "fixed" ||
        clears(trimmed_prop(cs, css::PropertyId::kClear, "none")))
      return std::nullopt;
  }
  if (next == index + 1 || next == children.size()) return std::nullopt;
  const LayoutBox& after = children[next];
  if (after.kind != BoxKind::Anonymous || after.space_before) return std::nullopt;
  const std::optional<float> run = glued_leading_run(after, em, styles, measure);
  if (!run) return std::nullopt;
  // The floats are measured only once the content after them is known to be
  // glued to them.
  float floats = 0;
  for (std::size_t i = index + 1; i < next; ++i) {
    const FloatWidth w = float_width(children[i], style_of(styles, children[i]), available, em, styles, measure);
    floats += w.width + w.edges;
  }
  if (!(floats + *run > 0)) return std::nullopt;
  return floats + *run;
}

bool bfc_rules(const css::ComputedStyle* style, const LayoutBox& box, bool root_rule) {
  if (box.flex_sized) return true;
  // A table element is laid out as a table whatever its display says, and a
  // table makes a new formatting context (CSS 2.2 §9.4.1): margins never
  // collapse through it, even empty.
  if (table_part_of(box) == TablePart::Table) return true;
  if (!style) return !box.node && !box.tag;
  std::string_view f = trimmed_prop(style, css::PropertyId::kFloat, "none");
  if (f == "left" || f == "right") return true;
  std::string_view p = trimmed_prop(style, css::PropertyId::kPosition, "static");
  if (p == "absolute" || p == "fixed") return true;
  if (overflow_not_visible(style->get(css::PropertyId::kOverflow), style->get(css::PropertyId::kOverflowX), style->get(css::PropertyId::kOverflowY))) return true;
  // Layout and paint containment make an independent formatting context (CSS Containment 2 §3.2, §3.4).
  if (auto c = style->get(css::PropertyId::kContain); c && contain_establishes(*c)) return true;
  std::string_view d = base::trim_white_space(style->display());
  for (std::string_view v : {"flex", "grid", "table", "flow-root", "table-cell", "inline-block", "inline-table",
                             "inline-flex", "inline-grid", "table-caption"})
    if (d == v) return true;
  if (root_rule && box.tag && (*box.tag == "html" || *box.tag == "body")) return true;
  return false;
}

// The border-box width a "width" value gives, none for auto or an unresolvable one.
std::optional<float> border_box_width(const css::ComputedStyle* style, float em, float base) {
  auto v = style->get(css::PropertyId::kWidth);
  if (!v) return std::nullopt;
  auto w = eval_length(*v, em, base);
  if (!w || std::isnan(*w)) return std::nullopt;
  if (base::equals_ignore_ascii_case(trimmed_prop(style, css::PropertyId::kBoxSizing, ""), "border-box")) return *w;
  return *w + std::fmax(side_length_px(style, "padding", "left", em, base), 0.0f) +
         std::fmax(side_length_px(style, "padding", "right", em, base), 0.0f) + border_side_width(style, "left", em) +
         border_side_width(style, "right", em);
}

float margin_box_height(const LayoutBox& b) {
  return b.height + b.padding[kTop] + b.padding[kBottom] + b.border[kTop] + b.border[kBottom] + b.margin[kTop] +
         b.margin[kBottom];
}

float margin_box_bottom(const LayoutBox& b) { return b.y + b.height + b.padding[kBottom] + b.border[kBottom] + b.margin[kBottom]; }

bool position_is_set_and_not_static(const css::ComputedStyle* style) {
  if (!style) return false;
  auto p = style->get(css::PropertyId::kPosition);
  return p && base::trim_white_space(*p) != "static";
}

// A laid-out child's chain of first margins: the one its styles give, unless
// laying it out found a longer one (an empty first child let the chain run
// on to the next child's, CSS 2.2 §8.3.1), which its top margin then holds
// collapsed. The ends are rebuilt from it on the side it grew.
MarginExtremes laid_out_top_margin_extremes(const LayoutBox& child, const StyleTable& styles, float em, float base) {
  const MarginExtremes styled = top_margin_extremes(child, styles, em, base);
  const float found = child.margin[kTop];
  if (std::isnan(found) || found == styled.collapsed()) return styled;
  if (found > styled.collapsed()) return {found - styled.negative, styled.negative};
  return {styled.positive, found - styled.positive};
}

// The height of the one line a box holds when nothing in it makes a line
// box, 0 when it holds a line already or none is due. A list item's marker
// then makes a line of its own at the item's top, as tall as the item's line
// height, and the item is at least that tall whatever lies beside it: an
// empty item, or one of empty blocks or floats only, keeps its bullet on a
// line as browsers draw it (CSS Lists 3 §3.1). An input shows its edit line
// or label line with no value (HTML §15.5.3–§15.5.12), so an empty text
// field is as tall as one with text.
float empty_line_height(const BlockContext& ctx) {
  const css::ComputedStyle* style = ctx.style;
  if (!style || ctx.box.baseline) return 0;
  if (ctx.box.tag && *ctx.box.tag == "input") {
    if (ctx.box.intrinsic_size || !ctx.box.children.empty()) return 0;
  } else {
    if (style->display() != "list-item") return 0;
    std::optional<std::string_view> type = style->get(css::PropertyId::kListStyleType);
    if (!type) type = style->get(css::PropertyId::kListStyle);
    if (type && type->find("none") != std::string_view::npos) return 0;
  }
  const FontFamily family = resolve_face_regular(style->get(css::PropertyId::kFontFamily).value_or("")).family;
  return line_height(style, ctx.font_size, ctx.measure, family, false);
}

// A closed details element still holds the slot for the content after its
// summary: an empty block under content-visibility: hidden (HTML §15.5.5),
// whose layout containment makes it a formatting context of its own (CSS
// Containment 2 §3.2), so no margin collapses through it (CSS 2.2 §8.3.1)
// and the margins before it stay inside the details.
bool ends_with_hidden_details_content(const LayoutBox& box) {
  if (!box.tag || *box.tag != "details") return false;
  for (const LayoutBox& child : box.children)
    if (child.tag && *child.tag == "summary") return child.paint_hint && *child.paint_hint == "\x01" "summ0";
  return false;
}

// The first child's top margin collapsing through the top of the box, the
// last child's bottom margin through its bottom, and the final height.
// `trailing` is the margin the flow carried past its last child: when that
// child is empty, the margins before it that collapsed through it.
void finish_block(BlockContext& ctx, float cursor, float trailing) {
  LayoutBox& box = ctx.box;
  const css::ComputedStyle* style = ctx.style;
  const StyleTable& styles = ctx.styles;
  const bool bfc = establishes_bfc_ignoring_root(style, box);
  // Every child collapsed through into the top margin: their margins are the
  // box's top margin, not also its bottom one (CSS 2.2 §8.3.1).
  bool top_took_every_child = false;

  if (box.border[kTop] == 0 && box.padding[kTop] == 0 && !(box.tag && *box.tag == "html") && !bfc &&
      !ctx.first_child_cleared) {
    const LayoutBox* c = first_margin_child(box.children, styles);
    if (c && c->node && c->kind == BoxKind::Block && is_normal_flow_block(style_of(styles, *c))) {
      // The child's chain of first margins read again from the styles: its
      // own stored margin already holds a collapsed value, and collapsing
      // collapsed values loses the sign mix (CSS 2.2 §8.3.1). An empty
      // child's margins collapse through it, so the next child's join too.
      MarginExtremes chain = laid_out_top_margin_extremes(*c, styles, ctx.font_size, box.width);
      while (collapses_through(*c, style_of(styles, *c), styles)) {
        chain = chain.with(MarginExtremes::of(c->margin[kBottom]));
        const auto next = static_cast<size_t>(c - box.children.data()) + 1;
        c = first_margin_child(std::span(box.children).subspan(next), styles);
        top_took_every_child = !c;
        if (!c || !c->node || c->kind != BoxKind::Block || !is_normal_flow_block(style_of(styles, *c))) break;
        chain = chain.with(laid_out_top_margin_extremes(*c, styles, ctx.font_size, box.width));
      }
      const float m = MarginExtremes::of(box.margin[kTop]).with(chain).collapsed();
      if (m != box.margin[kTop] && !std::isnan(m)) {
        float d = m - box.margin[kTop];
        box.margin[kTop] = m;
        box.y += d;
        bool positioned = position_is_set_and_not_static(style);
        shift_subtrees_y(box.children, styles, d, positioned);
        shift_placed_floats(ctx.placed_floats_mark, d);
        cursor += d;
      }
    }
  }

  if (ctx.content_end) *ctx.content_end = cursor;
  float h;
  if (ctx.sizes.height) {
    h = *ctx.sizes.height;
  } else {
    std::optional<float> ratio_floor;
    if (style)
      if (auto ar = style->get(css::PropertyId::kAspectRatio))
        if (auto r = parse_aspect_ratio(*ar)) ratio_floor = box.width / *r;
    if (box.border[kBottom] == 0 && box.padding[kBottom] == 0 && !bfc && !box.children.empty() &&
        !ctx.last_margin_held && !ends_with_hidden_details_content(box)) {
      const LayoutBox* candidate = nullptr;
      for (auto it = box.children.rbegin(); it != box.children.rend(); ++it) {
        const LayoutBox& child = *it;
        if (!child.node) {
          if (margin_box_height(child) == 0) continue;
          break;
        }
        if (!styles.empty()) {
          if (const css::ComputedStyle* cs = style_of(styles, child)) {
            auto p = cs->get(css::PropertyId::kPosition);
            std::string_view pos = p ? base::trim_white_space(*p) : std::string_view{};
            auto f = cs->get(css::PropertyId::kFloat);
            if (pos == "fixed" || pos == "absolute" || (f && (*f == "left" || *f == "right"))) continue;
          }
        }
        candidate = &child;
        break;
      }
      if (candidate && candidate->kind == BoxKind::Block &&
          is_normal_flow_block(styles.empty() ? nullptr : style_of(styles, *candidate))) {
        // An empty last child passes on the margins that collapsed through
        // it, its siblings' before it included (CSS 2.2 §8.3.1).
        // Its "clear" plays no part here: had it moved the child below a
        // float, the flow would hold the margin (`last_margin_held`).
        const bool through =
            std::isfinite(trailing) && margins_adjoin_through(*candidate, style_of(styles, *candidate), styles);
        const float mb = through ? trailing : candidate->margin[kBottom];
        if (mb != 0 && !std::isnan(mb)) {
          cursor -= mb;
          if (!top_took_every_child)
            box.margin[kBottom] = MarginExtremes::of(box.margin[kBottom]).with(MarginExtremes::of(mb)).collapsed();
        }
      }
    }
    h = std::fmax(cursor - box.y, 0.0f);
    h = max_ignoring_nan(h, empty_line_height(ctx));
    if (ratio_floor) h = max_ignoring_nan(h, *ratio_floor);
  }
  if (ctx.sizes.max_height) h = min_ignoring_nan(h, *ctx.sizes.max_height);
  if (ctx.sizes.min_height) h = max_ignoring_nan(h, *ctx.sizes.min_height);
  box.height = h;
}

// The first baseline of the first child that has one, moved from its
// border-box top to the box's. A block without line boxes has none, so an
// empty child passes the search on and a box whose children hold no line
// has no baseline (CSS Box Alignment 3 §9.1); whoever aligns it then
// synthesizes one from its edges.
void set_baseline_from_first_child(LayoutBox& box, const TextMeasure& measure) {
  box.baseline.reset();
  for (const LayoutBox& c : box.children) {
    float within;
    if (c.baseline) {
      within = *c.baseline;
    } else if (c.text) {
      VerticalMetrics vm = measure.vertical_metrics(box.used_font_size(), FontFamily{});
      within = (c.height - (vm.ascent + vm.descent)) * 0.5f + vm.ascent;
    } else {
      continue;
    }
    const float child_top = c.y - c.padding[kTop] - c.border[kTop];
    const float box_top = box.y - box.padding[kTop] - box.border[kTop];
    box.baseline = within + (child_top - box_top);
    return;
  }
}

// The first line box of a block of blocks is the first one among its
// in-flow children (CSS 2.2 §5.12.1): its baseline, moved from that child's
// border-box top to the box's.
void set_first_baseline_from_children(LayoutBox& box, const StyleTable& styles) {
  box.first_baseline.reset();
  for (const LayoutBox& c : box.children) {
    if (!c.first_baseline || !is_in_flow(styles, c)) continue;
    const float child_top = c.y - c.padding[kTop] - c.border[kTop];
    const float box_top = box.y - box.padding[kTop] - box.border[kTop];
    box.first_baseline = *c.first_baseline + (child_top - box_top);
    return;
  }
}

// A list item whose own lines hold its first line box: they move down by
// the room its outside marker needs above the first (outside_marker.h);
// returns how far.
float make_room_above_own_lines(BlockContext& ctx) {
  LayoutBox& box = ctx.box;
  if (!box.first_baseline) return 0;
  const std::optional<float> ascent = outside_marker_ascent(box, ctx.style, ctx.styles, ctx.font_size, ctx.measure);
  if (!ascent) return 0;
  const float dy = room_for_marker(*ascent, *box.first_baseline - box.padding[kTop] - box.border[kTop]);
  if (dy > 0) {
    shift_subtrees_y(box.children, ctx.styles, dy, false);
    shift_placed_floats(ctx.placed_floats_mark, dy);
    *box.first_baseline += dy;
    if (box.baseline) *box.baseline += dy;
  }
  return dy;
}

// A child placed with the top margin its styles give (`predicted`) may find,
// once laid out, that an empty first child let the chain of first margins
// run on to the next child's (CSS 2.2 §8.3.1): its top margin then holds the
// longer chain, which joins the margin above (`previous`) as one, so the
// child moves by what that join takes back beyond the first, and the floats
// it placed (those since `placed_mark`) with it.
void rejoin_margin_above(LayoutBox& child, float predicted, float previous, std::size_t placed_mark,
                         const StyleTable& styles) {
  const float found = child.margin[kTop];
  if (found == predicted || std::isnan(previous) || std::isnan(found)) return;
  // At the top edge (`previous` infinite) the child's border starts at the
  // content top whatever its margin, which joins the parent's instead.
  auto overlap = [&](float top) {
    if (std::isinf(previous)) return top;
    return previous + top - MarginExtremes::of(previous).with(MarginExtremes::of(top)).collapsed();
  };
  const float d = overlap(predicted) - overlap(found);
  if (d != 0 && !std::isnan(d)) {
    shift_subtree_y(child, styles, d, false);
    shift_placed_floats(placed_mark, d);
  }
}

}  // namespace

bool establishes_bfc(const css::ComputedStyle* style, const LayoutBox& box) { return bfc_rules(style, box, true); }

bool establishes_bfc_ignoring_root(const css::ComputedStyle* style, const LayoutBox& box) {
  return bfc_rules(style, box, false);
}

bool is_in_flow(const StyleTable& styles, const LayoutBox& child) {
  std::string_view p = trimmed_prop(style_of(styles, child), css::PropertyId::kPosition, "static");
  return p != "fixed" && p != "absolute";
}

bool is_normal_flow_block(const css::ComputedStyle* style) {
  if (!style) return true;
  std::string_view p = trimmed_prop(style, css::PropertyId::kPosition, "static");
  std::string_view f = trimmed_prop(style, css::PropertyId::kFloat, "none");
  if ((p != "static" && p != "relative") || f != "none") return false;
  auto display = style->get(css::PropertyId::kDisplay);
  if (!display) return true;
  std::string_view d = *display;
  if (d.size() >= 6 && d.starts_with("inline")) return false;
  if (d == "none" || d == "contents" || d == "table-row" || d == "table-cell" || d == "table-row-group") return false;
  return true;
}

const LayoutBox* first_in_flow_child(std::span<const LayoutBox> children, const StyleTable& styles) {
  if (children.empty()) return nullptr;
  if (styles.empty()) return &children.front();
  for (const LayoutBox& child : children) {
    const css::ComputedStyle* s = style_of(styles, child);
    if (!s) return &child;
    std::string_view p = trimmed_prop(s, css::PropertyId::kPosition, "");
    std::string_view f = trimmed_prop(s, css::PropertyId::kFloat, "none");
    if (p != "fixed" && p != "absolute" && f == "none") return &child;
  }
  return nullptr;
}

namespace {

bool is_atomic_inline_display(std::string_view display) {
  display = base::trim_white_space(display);
  return display == "inline-block" || display == "inline-table" || display == "inline-flex" ||
         display == "inline-grid" || display == "inline flow-root";
}

}  // namespace

bool has_inline_edge(const LayoutBox& box, const css::ComputedStyle* style, Side side, bool with_margin) {
  const float em = font_size_px(*style, box.used_font_size());
  return (with_margin && side_length_px(style, margin_longhand(side), css::PropertyId::kMargin, em, 0) != 0) ||
         side_length_px(style, padding_longhand(side), css::PropertyId::kPadding, em, 0) != 0 ||
         border_side_width(style, side, em) != 0;
}

bool holds_no_line_content(const LayoutBox& box, const StyleTable& styles) {
  // Once laid out, a box with height holds a line box: its children are then
  // the line's fragments, and the fragment of a <br> carries no tag to tell
  // it from collapsed white space.
  if (box.height != 0) return false;
  // Asked about every anonymous box in flow: the stack's storage is kept
  // from one call to the next instead of allocated each time.
  thread_local std::vector<const LayoutBox*> stack;
  stack.clear();
  for (const LayoutBox& child : box.children) stack.push_back(&child);
  while (!stack.empty()) {
    const LayoutBox& b = *stack.back();
    stack.pop_back();
    if (b.kind == BoxKind::Block || b.intrinsic_size || b.replaced) return false;
    if (b.text && (b.preformatted ? !b.text->empty() : !base::trim_white_space(*b.text).empty())) return false;
    if (b.tag && *b.tag == "br") return false;
    if (const css::ComputedStyle* s = style_of(styles, b)) {
      // An inline block, inline table, inline flex or grid box is atomic
      // line content however empty it is.
      if (b.node && !b.text && b.kind == BoxKind::Inline && is_atomic_inline_display(s->display())) return false;
      if (has_inline_edge(b, s, kLeft) || has_inline_edge(b, s, kRight)) return false;
    }
    for (const LayoutBox& child : b.children) stack.push_back(&child);
  }
  return true;
}

const LayoutBox* first_margin_child(std::span<const LayoutBox> children, const StyleTable& styles) {
  for (size_t i = 0; i < children.size(); ++i) {
    const LayoutBox* c = first_in_flow_child(children.subspan(i), styles);
    if (!c || c->kind != BoxKind::Anonymous || !holds_no_line_content(*c, styles)) return c;
    i = static_cast<size_t>(c - children.data());
  }
  return nullptr;
}

namespace {

// Whether `child` clears a float placed before it among `children`: at the
// top edge of a block that float sits where the child's margins would end,
// so the child takes clearance and its top margin stays in the block.
bool clears_earlier_float(const std::vector<LayoutBox>& children, const LayoutBox& child, const StyleTable& styles) {
  const std::string_view clear = trimmed_prop(style_of(styles, child), css::PropertyId::kClear, "none");
  if (clear != "left" && clear != "right" && clear != "both") return false;
  for (const LayoutBox& c : children) {
    if (&c == &child) break;
    const std::string_view side = trimmed_prop(style_of(styles, c), css::PropertyId::kFloat, "none");
    if ((side == "left" || side == "right") && (clear == "both" || clear == side)) return true;
  }
  return false;
}

// The width a block's children are laid out in, read from its styles before
// it is laid out.
float content_width_before_layout(const css::ComputedStyle* s, float own_em, float base) {
  float child_base;
  if (!s) {
    child_base = std::fmax(base, 0.0f);
  } else {
    float extras = side_length_px(s, css::PropertyId::kPaddingLeft, css::PropertyId::kPadding, own_em, base) +
                   side_length_px(s, css::PropertyId::kPaddingRight, css::PropertyId::kPadding, own_em, base) +
                   border_side_width(s, kLeft, own_em) + border_side_width(s, kRight, own_em);
    std::optional<float> width;
    if (auto w = s->get(css::PropertyId::kWidth)) {
      std::string_view t = base::trim_white_space(*w);
      if (!t.empty() && t != "auto") width = eval_length(t, own_em, base);
    }
    if (width) {
      std::string_view sizing = trimmed_prop(s, css::PropertyId::kBoxSizing, "");
      child_base = base::equals_ignore_ascii_case(sizing, "border-box") ? std::fmax(*width - extras, 0.0f) : *width;
    } else {
      child_base = std::fmax(base - extras, 0.0f);
    }
  }
  return child_base;
}

// Whether a block is seen empty before layout: a normal-flow element block
// with no height, no vertical padding or border and no in-flow content but
// lines that do not exist, whose margins so collapse through it (CSS 2.2
// §8.3.1). Its style when so, else none. Empty blocks nested in it are not
// looked into, so that a chain of them costs its length once.
const css::ComputedStyle* empty_before_layout(const LayoutBox& box, const StyleTable& styles, float parent_em,
                                              float base) {
  const css::ComputedStyle* s = style_of(styles, box);
  if (!s || !box.node || box.kind != BoxKind::Block || box.text || box.intrinsic_size || box.replaced) return nullptr;
  if (!is_normal_flow_block(s) || establishes_bfc(s, box)) return nullptr;
  const std::string_view clear = trimmed_prop(s, css::PropertyId::kClear, "none");
  if (clear == "left" || clear == "right" || clear == "both") return nullptr;
  const float em = font_size_px(*s, parent_em);
  for (css::PropertyId size : {css::PropertyId::kHeight, css::PropertyId::kMinHeight}) {
    const std::string_view v = trimmed_prop(s, size, "auto");
    if (v == "auto") continue;
    // A percentage waits for the containing block's height: not told here.
    if (v.find('%') != std::string_view::npos) return nullptr;
    const std::optional<float> px = eval_length(v, em, 0);
    if (!px || *px != 0) return nullptr;
  }
  for (Side side : {kTop, kBottom})
    if (side_length_px(s, padding_longhand(side), css::PropertyId::kPadding, em, base) != 0 ||
        border_side_width(s, side, em) != 0)
      return nullptr;
  for (const LayoutBox& child : box.children)
    if (is_in_flow(styles, child) && !(child.kind == BoxKind::Anonymous && holds_no_line_content(child, styles)))
      return nullptr;
  return s;
}

}  // namespace

float own_margin_top(const css::ComputedStyle* style, float em, float base) {
  if (!style) return 0;
  return side_length_px(style, css::PropertyId::kMarginTop, css::PropertyId::kMargin, font_size_px(*style, em), base);
}

MarginExtremes top_margin_extremes(const LayoutBox& box, const StyleTable& styles, float em, float base) {
  const css::ComputedStyle* s = style_of(styles, box);
  float m = 0;
  float own_em = em;
  if (s) {
    own_em = font_size_px(*s, em);
    m = own_margin_top(s, em, base);
    if (border_side_width(s, kTop, own_em) != 0) return MarginExtremes::of(m);
    if (side_length_px(s, css::PropertyId::kPaddingTop, css::PropertyId::kPadding, own_em, base) != 0)
      return MarginExtremes::of(m);
  }
  // The root element's margins never join its children's (CSS 2.2 §8.3.1).
  if (establishes_bfc_ignoring_root(s, box) || (box.tag && *box.tag == "html")) return MarginExtremes::of(m);
  const LayoutBox* f = first_margin_child(box.children, styles);
  if (!f || !f->node || f->kind != BoxKind::Block || !is_normal_flow_block(style_of(styles, *f)))
    return MarginExtremes::of(m);
  if (clears_earlier_float(box.children, *f, styles)) return MarginExtremes::of(m);
  const float child_base = content_width_before_layout(s, own_em, base);
  // An empty first child's margins collapse through it (CSS 2.2 §8.3.1), so
  // the next child's top margin joins the chain too, as `finish_block` finds
  // once the children are laid out. Every ancestor asks this again of its
  // first child, so only a short run of empty blocks is passed: a long one
  // (a flattened deep tree) would cost its length at each of them.
  constexpr int kEmptyBlocksPassed = 8;
  MarginExtremes chain = MarginExtremes::of(m).with(top_margin_extremes(*f, styles, own_em, child_base));
  for (int passed = 0; passed < kEmptyBlocksPassed; ++passed) {
    const css::ComputedStyle* fs = empty_before_layout(*f, styles, own_em, child_base);
    if (!fs) break;
    chain = chain.with(MarginExtremes::of(side_length_px(fs, css::PropertyId::kMarginBottom, css::PropertyId::kMargin,
                                                         font_size_px(*fs, own_em), child_base)));
    const auto next = static_cast<size_t>(f - box.children.data()) + 1;
    f = first_margin_child(std::span(box.children).subspan(next), styles);
    if (!f || !f->node || f->kind != BoxKind::Block || !is_normal_flow_block(style_of(styles, *f))) break;
    if (clears_earlier_float(box.children, *f, styles)) break;
    chain = chain.with(top_margin_extremes(*f, styles, own_em, child_base));
  }
  return chain;
}

float collapsed_margin_top(const LayoutBox& box, const StyleTable& styles, float em, float base) {
  return top_margin_extremes(box, styles, em, base).collapsed();
}

namespace {

// Whether the box's own top and bottom margins adjoin (CSS 2.2 §8.3.1): a
// normal-flow block with no height, no vertical padding or border and nothing inside.
bool margins_adjoin_through(const LayoutBox& box, const css::ComputedStyle* style, const StyleTable& styles) {
  // An anonymous block takes part in its parent's formatting context.
  const bool anonymous = box.kind == BoxKind::Anonymous;
  if (!is_normal_flow_block(style) || (!anonymous && establishes_bfc(style, box))) return false;
  if (box.height != 0 || box.padding[kTop] != 0 || box.padding[kBottom] != 0 || box.border[kTop] != 0 ||
      box.border[kBottom] != 0 || (box.text && !box.text->empty()) || box.intrinsic_size)
    return false;
  if (box.children.empty() || (anonymous && holds_no_line_content(box, styles))) return true;
  if (anonymous) return false;
  // A block holding only blocks whose margins collapse through them (laid
  // out already, so their heights are known; the box tree's depth is bounded).
  // Every ancestor of a long chain of empty blocks asks this of its child, so
  // the answer is kept on the box: without it the chain costs its depth times
  // its size.
  if (box.children_adjoin_memo == 0) {
    const bool all = std::all_of(box.children.begin(), box.children.end(), [&](const LayoutBox& child) {
      return !is_in_flow(styles, child) ||
             (child.kind != BoxKind::Inline && margins_adjoin_through(child, style_of(styles, child), styles));
    });
    box.children_adjoin_memo = all ? 2 : 1;
  }
  return box.children_adjoin_memo == 2;
}

}  // namespace

bool collapses_through(const LayoutBox& box, const css::ComputedStyle* style, const StyleTable& styles) {
  std::string_view clear = trimmed_prop(style, css::PropertyId::kClear, "none");
  if (clear == "left" || clear == "right" || clear == "both") return false;
  return margins_adjoin_through(box, style, styles);
}

bool needs_inline_path(const LayoutBox& box, const StyleTable& styles) {
  if (box.kind == BoxKind::Anonymous) return true;
  bool any_in_flow = false;
  for (const LayoutBox& child : box.children) {
    if (!is_in_flow(styles, child)) continue;
    any_in_flow = true;
    if (child.kind != BoxKind::Block) continue;
    const css::ComputedStyle* s = style_of(styles, child);
    if (!s) return false;
    std::string_view d = s->display();
    if (d != "inline-block" && d != "inline-flex") return false;
  }
  return any_in_flow;
}

// The lines of a button or an input sit in an anonymous content box that is
// centred in the block direction when it does not overflow (HTML's button
// layout): a button taller than its text holds the text in its middle, and
// its baseline moves with it.
void centre_control_content(BlockContext& ctx, float content_bottom) {
  LayoutBox& box = ctx.box;
  if (!box.tag || (*box.tag != "button" && *box.tag != "input")) return;
  const float slack = box.height - (content_bottom - box.y);
  if (!(slack > 0)) return;
  const float dy = slack * 0.5f;
  shift_subtrees_y(box.children, ctx.styles, dy, position_is_set_and_not_static(ctx.style));
  if (box.baseline) *box.baseline += dy;
}

void finish_inline_block(BlockContext& ctx, float cursor) {
  cursor += make_room_above_own_lines(ctx);
  finish_block(ctx, cursor, std::numeric_limits<float>::quiet_NaN());
  centre_control_content(ctx, cursor);
}

void layout_block_flow(BlockContext& ctx) {
  LayoutBox& box = ctx.box;
  const StyleTable& styles = ctx.styles;
  const float content_x = box.x;
  const float avail = box.width;
  const float em = ctx.font_size;
  // The document box stands for the initial containing block, which has the
  // viewport's size: the root element's percentage heights resolve against
  // it (CSS 2.2 §10.1, §10.5).
  const bool initial_block = !box.node && box.tag && *box.tag == "#document";
  const std::optional<float> child_containing_height =
      initial_block ? std::optional<float>(viewport_size().second) : ctx.sizes.height;
  constexpr float kInfinite = std::numeric_limits<float>::infinity();

  float cursor = box.y;
  float previous = 0;
  if (box.border[kTop] == 0 && box.padding[kTop] == 0 && !(box.tag && *box.tag == "html") &&
      !establishes_bfc_ignoring_root(ctx.style, box))
    previous = kInfinite;

  const FloatContextScope float_scope(ctx.style, box);
  std::vector<FloatExclusion> local;
  std::size_t placed_mark = placed_float_count();
  float lowest_float = box.y;
  DeferredPositions deferred;
  // Built at the first float this block places, then kept up to date.
  FloatBands bands;
  bool bands_ready = false;
  const ContainingBlockScope outer_scope_fallback(box, nullptr, std::nullopt);
  const ContainingBlockScope& cb_scope = ctx.containing_blocks ? *ctx.containing_blocks : outer_scope_fallback;
  // The last line of the inline content just laid out, which the floats
  // right after it may join, and the child that holds it.
  std::optional<OpenLine> open_line;
  std::size_t open_line_owner = 0;
  // The parts of the line box the open line ends, one per inline child it
  // runs through past floats: they share one baseline.
  std::vector<LineParts> line_parts;
  // An inside marker starts the first line of the first in-flow child when
  // that child holds inline content.
  float inside_marker = inside_marker_width(box, ctx.style, styles, em, ctx.measure);
  if (inside_marker > 0) mark_inside_marker(box, InsideMarker::None);
  // An outside marker goes on the first line box, in the first in-flow child
  // that holds one: that child moves down by the room the marker needs
  // above the line (outside_marker.h), the children before it stay.
  std::optional<float> outside_marker = outside_marker_ascent(box, ctx.style, styles, em, ctx.measure);

  for (std::size_t index = 0; index < box.children.size(); ++index) {
    LayoutBox& child = box.children[index];
    const css::ComputedStyle* cs = style_of(styles, child);
    const std::string_view position = trimmed_prop(cs, css::PropertyId::kPosition, "static");
    const std::string_view float_side = trimmed_prop(cs, css::PropertyId::kFloat, "none");
    const bool positioned = position == "fixed" || position == "absolute";
    const std::string_view clear = positioned ? std::string_view("none") : trimmed_prop(cs, css::PropertyId::kClear, "none");
    // The white space dropped before a float or a positioned box ended the
    // inline content before it.
    if (open_line && child.space_before && (positioned || float_side == "left" || float_side == "right"))
      open_line->ends_with_space = true;
    if (!positioned && (float_side == "left" || float_side == "right")) {
      // A cleared float starts below the earlier floats; the flow beside it stays.
      if (!bands_ready) {
        bands.add_all(ctx.inherited_floats);
        bands.add_all(local);
        bands_ready = true;
      }
      FloatPlacement at{content_x, avail, em,          child_containing_height, ctx.inherited_floats,
                        local,     bands, placed_mark, lowest_float};
      // A float cleared below the line's top cannot join it.
      if (open_line && apply_clearance(clear, local, open_line->top) > open_line->top) open_line.reset();
      if (open_line) {
        at.line = &open_line;
        at.line_owner = &box.children[open_line_owner];
      }
      const OwnedLayoutOffer owned(child, ctx.owns_subtree);
      place_float(child, cs, float_side, apply_clearance(clear, local, cursor), at, styles, ctx.measure);
      continue;
    }
    if (positioned) {
      const PositionedParent parent{box, em, child_containing_height, cb_scope, cursor};
      layout_positioned_in_flow(child, index, cs, parent, styles, ctx.measure, deferred);
      continue;
    }
    if (inside_marker > 0) {
      if (child.kind == BoxKind::Anonymous) {
        offer_first_line_marker(inside_marker);
        mark_inside_marker(box, InsideMarker::FirstLine);
      } else {
        // Before a block the marker makes a line of its own, in the item's
        // line height, which also parts the margins around it.
        const FontFamily family =
            resolve_face_regular(ctx.style->get(css::PropertyId::kFontFamily).value_or("")).family;
        cursor += line_height(ctx.style, em, ctx.measure, family, false);
        previous = 0;
        mark_inside_marker(box, InsideMarker::OwnLine);
      }
      inside_marker = 0;
    }
    const bool relative = position == "relative";
    const float top = collapsed_margin_top(child, styles, em, avail);
    if (previous == kInfinite && ((child.tag && *child.tag == "html") || !is_normal_flow_block(cs))) previous = 0;
    float overlap;
    if (previous == kInfinite) {
      // At the top edge the margins join this block's own: the child's
      // border starts at the content top, and the block moves instead.
      overlap = top;
    } else {
      // Adjoining margins collapse to the largest positive one plus the most
      // negative one (CSS 2.2 §8.3.1); the cursor already holds `previous`.
      const float joined = MarginExtremes::of(previous).with(MarginExtremes::of(top)).collapsed();
      overlap = previous + top - joined;
      if (std::isnan(overlap)) overlap = std::fmax(previous, 0.0f);
    }
    float y = cursor - overlap;
    bool cleared = false;
    if (clears(clear)) {
      // Clearance (CSS 2.2 §9.5.2): when the border edge the margins give
      // lies above the floats to clear, it is put just below them instead,
      // and the margin above no longer collapses with the ones before.
      const float below = apply_clearance(clear, local, -std::numeric_limits<float>::infinity());
      if (y + top < below) {
        if (previous == kInfinite) ctx.first_child_cleared = true;
        y = below - top;
        cursor = y;
        previous = 0;
        cleared = true;
      }
    }
    // Inline content split from the content before it by floats or
    // positioned boxes goes on in that content's last line (CSS 2.2 §9.5:
    // the floats shorten the line, they do not end it).
    if (child.kind == BoxKind::Anonymous && open_line && open_line->align == OpenLine::Align::Left && !cleared) {
      offer_line_continuation({open_line->occupied, open_line->bottom, open_line->baseline,
                               open_line->ends_with_space ? open_line->space_width : 0.0f});
      y = open_line->top;
    }
    if (child.kind == BoxKind::Anonymous)
      if (const std::optional<float> glue = trailing_glue(box.children, index, avail, em, styles, ctx.measure))
        offer_trailing_glue(*glue);
    // A relatively positioned child is laid out like any in-flow child and
    // only then offset (CSS 2.2 §9.4.3), floats beside it included.
    {
      bool holds_inline = child.kind == BoxKind::Anonymous;
      if (!holds_inline && !child.children.empty()) {
        holds_inline = true;
        for (const LayoutBox& c : child.children)
          if (c.kind == BoxKind::Block) holds_inline = false;
      }
      std::vector<FloatExclusion> joined;
      std::span<const FloatExclusion> exclusions = local;
      if (!ctx.inherited_floats.empty()) {
        joined = float_exclusions(ctx.inherited_floats, local);
        exclusions = joined;
      }
      // Floats that end above the child cannot reach its lines or floats, so
      // the child is handed only the others: the space a line asks for then
      // costs what the floats around it cost, not every float of the page.
      const float reach = y + std::fmin(top, 0.0f);
      if (!exclusions.empty() && exclusions.front().bottom <= reach) {
        std::vector<FloatExclusion> live;
        for (const FloatExclusion& f : exclusions)
          if (!(f.bottom <= reach)) live.push_back(f);
        joined = std::move(live);
        exclusions = joined;
      }
      // A formatting context root must not overlap the floats beside it
      // (CSS 2.2 §9.5): it is narrowed to the space they leave.
      if (exclusions.empty() || (!holds_inline && establishes_bfc(cs, child))) {
        // Only the border box keeps clear of the floats: a positive margin
        // may lie beside them (CSS 2.2 §9.5).
        // The floats are asked at the child's border edge, where it could meet them.
        const float border_top = y + top;
        FloatSums sums = bands_ready ? bands.sums_at(border_top) : float_sums_at(exclusions, border_top);
        float beside_left = 0, beside_right = 0;
        if (cs && (sums.left > 0 || sums.right > 0)) {
          const float child_em = font_size_px(*cs, em);
          const float ml = side_length_px(cs, "margin", "left", child_em, avail);
          const float mr = side_length_px(cs, "margin", "right", child_em, avail);
          const std::optional<float> needed = border_box_width(cs, child_em, avail);
          // A root that cannot fit beside the floats goes below them (CSS 2.2 §9.5).
          auto fits = [&](const FloatSums& s) {
            if ((ml < 0 && s.left > 0) || (mr < 0 && s.right > 0)) return false;
            // A trailing margin with no float on its side may overflow (§10.3.3, over-constrained).
            return !needed ||
                   *needed <= avail - std::fmax(s.left, ml) - (s.right > 0 ? std::fmax(s.right, mr) : 0.0f) + 0.01f;
          };
          if (!fits(sums)) {
            if (!bands_ready) {
              bands.add_all(ctx.inherited_floats);
              bands.add_all(local);
              bands_ready = true;
            }
            if (auto below = bands.first_bottom_where(border_top, fits)) {
              y = below->first - top;
              cursor = y;
              previous = 0;
              sums = below->second;
            }
          }
          beside_left = std::fmin(std::fmax(ml, 0.0f), sums.left);
          beside_right = std::fmin(std::fmax(mr, 0.0f), sums.right);
        }
        const OwnedLayoutOffer owned(child, ctx.owns_subtree);
        layout_block(child, content_x + sums.left - beside_left, y,
                     std::fmax(avail - sums.left - sums.right + beside_left + beside_right, 0.0f), em, styles,
                     ctx.measure, child_containing_height, {});
      } else {
        // The child is laid out at its own top margin and moves down by what
        // its first descendants' margins add once they are laid out (CSS 2.2
        // §8.3.1): until then its lines and floats are that far up, and so
        // must the floats beside them be, or they would meet floats that end
        // above their final place.
        if (!exclusions.empty()) {
          const float rise = top - own_margin_top(cs, em, avail);
          if (rise != 0 && std::isfinite(rise)) {
            joined = floats_moved_by(exclusions, -rise);
            exclusions = joined;
          }
        }
        const OwnedLayoutOffer owned(child, ctx.owns_subtree);
        layout_block(child, content_x, y, avail, em, styles, ctx.measure, child_containing_height, exclusions);
      }
      take_first_line_marker();
      take_line_continuation();
      take_trailing_glue();
      const std::optional<float> drop = take_joined_line_drop();
      if (drop) lower_line_parts(box, line_parts, *drop);
      rejoin_margin_above(child, top, previous, placed_mark, styles);
      const std::optional<float> joined_top = drop && open_line ? std::optional<float>(open_line->top) : std::nullopt;
      open_line = child.kind == BoxKind::Anonymous ? take_open_line() : std::nullopt;
      open_line_owner = index;
      if (!open_line || !joined_top || open_line->top != *joined_top) line_parts.clear();
      if (open_line) line_parts.push_back({index, open_line->first_fragment, open_line->end_fragment});
      if (outside_marker && child.first_baseline) {
        const float dy = room_for_marker(*outside_marker, *child.first_baseline);
        if (dy > 0) {
          shift_subtree_y(child, styles, dy, false);
          shift_placed_floats(placed_mark, dy);
          if (open_line) {
            open_line->top += dy;
            open_line->bottom += dy;
            open_line->baseline += dy;
          }
        }
        outside_marker.reset();
      }
      const std::size_t before = local.size();
      collect_child_floats(placed_mark, local);
      // Floats of the child's subtree lie in this formatting context too
      // (CSS 2.2 §10.6.7): a root grows to hold them as well as its own.
      for (std::size_t k = before; k < local.size(); ++k) {
        lowest_float = max_ignoring_nan(lowest_float, local[k].bottom);
        if (bands_ready) bands.add(local[k]);
      }
    }
    const float cursor_before = cursor;
    const bool at_top_edge = previous == kInfinite;
    const float p = at_top_edge ? 0.0f : previous;
    cursor = margin_box_bottom(child);
    previous = child.margin[kBottom];
    if (cleared && margins_adjoin_through(child, cs, styles)) {
      // A cleared block whose margins adjoin: they collapse together from
      // where its top margin starts, may still join the next siblings'
      // margins, but not this block's bottom margin (CSS 2.2 §8.3.1).
      previous = std::fmax(std::fmax(child.margin[kTop], child.margin[kBottom]), 0.0f);
      cursor = y + previous;
      ctx.last_margin_held = true;
    } else if (margins_adjoin_through(child, cs, styles)) {
      // Not cleared: a "clear" that found no float to clear changes nothing
      // (CSS 2.2 §9.5.2), as the clearfix ::after of many pages relies on.
      if (!at_top_edge) {
        previous = std::fmax(std::fmax(child.margin[kTop], child.margin[kBottom]), p);
        cursor = cursor_before - p + previous;
      } else {
        // An empty block or lines that do not exist at the top edge: their
        // margins join this block's, and so does the next child's (the
        // chain `finish_block` walks).
        previous = kInfinite;
        cursor = cursor_before;
      }
    } else {
      ctx.last_margin_held = false;
    }
    if (relative && cs) offset_relative_box(child, cs, em, box.width, child_containing_height);
  }
  if (float_scope.mark().bfc) cursor = max_ignoring_nan(cursor, lowest_float);
  apply_deferred_positions(box, child_containing_height, cursor, deferred);
  // The baseline first: whether any child holds a line decides the height
  // of a box that holds one line anyway (empty_line_height).
  set_baseline_from_first_child(box, ctx.measure);
  set_first_baseline_from_children(box, styles);
  finish_block(ctx, cursor, previous);
}

bool layout_fieldset(LayoutBox& box, float x, float y, float available_width, float parent_font_size,
                     const StyleTable& styles, const TextMeasure& measure, std::optional<float> containing_height,
                     std::span<const FloatExclusion> inherited_floats) {
  size_t index = 0;
  while (index < box.children.size() && !(box.children[index].tag && *box.children[index].tag == "legend")) ++index;
  if (index == box.children.size()) return false;
  LayoutBox legend = std::move(box.children[index]);
  box.children.erase(box.children.begin() + static_cast<std::ptrdiff_t>(index));
  layout_block(box, x, y, available_width, parent_font_size, styles, measure, containing_height, inherited_floats);

  const float border_left = box.x - box.padding[kLeft] - box.border[kLeft];
  const float border_top = box.y - box.padding[kTop] - box.border[kTop];
  const float fs = box.used_font_size();
  const css::ComputedStyle* ls = style_of(styles, legend);
  float extras = border_side_width(ls, "left", fs) + border_side_width(ls, "right", fs);
  if (ls)
    extras += side_length_px(ls, "padding", "left", fs, available_width) +
              side_length_px(ls, "padding", "right", fs, available_width);
  const float max_content = intrinsic_sizes(legend, fs, styles, measure);
  const float legend_width = min_ignoring_nan(max_content + extras + 1, std::fmax(0.0f, box.width - 4));
  layout_block(legend, border_left + box.border[kLeft] + box.padding[kLeft], border_top, legend_width, fs, styles,
               measure, containing_height, {});
  const float shift = std::fmax(0.0f, margin_box_height(legend) - box.border[kTop]);
  if (shift > 0) {
    for (LayoutBox& child : box.children) shift_box(child, 0, shift);
    box.y += shift;
    box.padding[kTop] += shift;
  }
  box.children.insert(box.children.begin() + static_cast<std::ptrdiff_t>(index), std::move(legend));
  return true;
}

}  // namespace layout
