// Group 12 of the box painter: the children in stacking order (CSS 2.2
// §9.9.1, z-index among the children of one box only), then the outlines of
// the inline runs among them, one ring per line fragment of an element (CSS
// Basic UI 4 §5: an inline box's outline follows its fragments).
#include <vector>

#include "paint/push_helpers.h"
#include "paint/stacking.h"
#include "painter/box_groups.h"
#include "painter/inline_runs.h"
#include "painter/outline_reader.h"
#include "paint/painter_chain.h"
#include "painter/walk_state.h"

namespace paint {

namespace {

// The children's styles, looked up once for their stacking keys, their
// walk and their run outlines; each box uses the slice above where its
// parent left the stack.
thread_local std::vector<const css::ComputedStyle*> child_style_stack;

// Each run of an inline element takes that element's outline as one ring.
void paint_inline_run_outlines(const BoxContext& ctx, std::size_t base, const std::vector<InlineRun>& runs) {
  for (const InlineRun& run : runs) {
    if (auto ring = read_outline(*child_style_stack[base + run.begin], ctx.current_color, ctx.em)) {
      push_outline_ring(ctx.out.items, run.rect, ring->width, ring->offset, ring->color, ring->style);
    }
  }
}

}  // namespace

void paint_children_in_order(const BoxContext& ctx) {
  for (const layout::LayoutBox& child : ctx.box.children) {
    paint_subtree(child, ctx.styles, ctx.current_color, ctx.em, ctx.underline_here, false, ctx.out);
  }
}

void paint_children_group(const BoxContext& ctx) {
  const std::vector<layout::LayoutBox>& children = ctx.box.children;
  if (children.empty()) return;
  const std::size_t base = child_style_stack.size();
  std::size_t first_keyed = children.size();
  for (std::size_t i = 0; i < children.size(); ++i) {
    const css::ComputedStyle* style = lookup_box_style(children[i], ctx.styles);
    child_style_stack.push_back(style);
    if (first_keyed == children.size() && stacking_key_of_style(style) != 0) first_keyed = i;
  }
  std::vector<InlineRun> runs;
  if (!ctx.styles.empty()) runs = find_inline_runs(children, child_style_stack.data() + base);
  std::vector<const InlineRun*> run_of_child;
  if (!runs.empty()) {
    run_of_child.assign(children.size(), nullptr);
    for (const InlineRun& run : runs) {
      for (std::size_t i = run.begin; i < run.end; ++i) run_of_child[i] = &run;
    }
  }
  // Indices into the stack, not pointers: the children's own groups grow it.
  const auto paint_child = [&](std::size_t i) {
    const InlineRunScope run_scope(children[i], run_of_child.empty() ? nullptr : run_of_child[i]);
    paint_subtree_styled(children[i], ctx.styles, child_style_stack[base + i], ctx.current_color, ctx.em,
                         ctx.underline_here, false, ctx.out);
  };
  if (first_keyed == children.size()) {
    for (std::size_t i = 0; i < children.size(); ++i) paint_child(i);
  } else {
    std::vector<std::int32_t> keys(children.size(), 0);
    for (std::size_t i = first_keyed; i < children.size(); ++i) {
      keys[i] = stacking_key_of_style(child_style_stack[base + i]);
    }
    for (std::size_t i : stacking_order_of_keys(keys)) paint_child(i);
  }
  paint_inline_run_outlines(ctx, base, runs);
  child_style_stack.resize(base);
}

}  // namespace paint
