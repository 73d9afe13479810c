// Min-content and max-content widths (CSS Sizing 3 §5): measured from a box's
// definite width, its block-level children or its inline items, without
// laying the box out. The max-content width is memoised per box and font
// size for one layout pass, with an optional self-check of every hit.
#include <bit>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/debug_quote.h"
#include "base/float_text.h"
#include "base/thread_cell.h"
#include "base/unicode.h"
#include "base/utf8.h"
#include "block/intrinsic_dump.h"
#include "block/style_lookup.h"
#include "block/used_sizes.h"
#include "grid/grid_in_block.h"
#include "inline/width_memo.h"
#include "css/computed_style.h"
#include "layout/block_layout.h"
#include "layout/flex.h"
#include "layout/grid_tracks.h"
#include "layout/inline_items.h"
#include "layout/layout_state.h"
#include "layout/length.h"
#include "layout/table.h"
#include "lib/layout_switches.h"

namespace layout {

namespace {

constexpr std::uint32_t kEmptyMemoKey = 0xFFFFFFFFu;
constexpr std::uint64_t kPrintedDivergences = 40;

struct MemoEntry {
  std::uint32_t key = kEmptyMemoKey;
  float width = 0;
};

struct IntrinsicMemo {
  std::vector<MemoEntry> entries;
  std::vector<MemoEntry> min_entries;  // min-content widths, same keys
  bool verifying = false;
  std::uint64_t divergences = 0;
  std::uint64_t hits = 0;
  std::uint64_t misses = 0;
};

thread_local IntrinsicMemo intrinsic_memo;

std::string_view trimmed_style_value(const css::ComputedStyle* style, std::string_view name) {
  if (!style) return {};
  auto v = style->get(name);
  return v ? base::trim_white_space(*v) : std::string_view{};
}

bool is_out_of_flow_style(const css::ComputedStyle* style) {
  std::string_view p = trimmed_style_value(style, "position");
  return p == "absolute" || p == "fixed";
}

const std::vector<LayoutBox>& listed_children(const LayoutBox& box) {
  return box.extra_children ? *box.extra_children : box.children;
}

bool is_block_level_in_flow(const StyleTable& styles, const LayoutBox& child) {
  const css::ComputedStyle* s = style_of(styles, child);
  if (!s || is_out_of_flow_style(s)) return false;
  std::string_view d = s->display();
  return d == "block" || d == "flex" || d == "grid" || d == "list-item" || d == "table";
}

float side_or_shorthand(const css::ComputedStyle* s, std::string_view property, std::string_view side, float em) {
  std::optional<std::string_view> v = side_value(*s, property, side);
  if (!v) v = s->get(property);
  if (!v) return 0;
  return eval_length(*v, em, 0).value_or(0.0f);
}

// Margins, paddings and borders of a child across the inline axis, percentages as 0.
float outer_extras(const css::ComputedStyle* s, float em) {
  if (!s) return 0;
  return side_length_px(s, "margin", "left", em, 0) + side_length_px(s, "margin", "right", em, 0) +
         side_length_px(s, "padding", "left", em, 0) + side_length_px(s, "padding", "right", em, 0) +
         border_side_width(s, "left", em) + border_side_width(s, "right", em);
}

// `ends_with_space`, when given, tells whether a collapsible space closes the content.
std::vector<InlineItem> items_of(const LayoutBox& box, float font, const StyleTable& styles,
                                 const TextMeasure& measure, bool* ends_with_space = nullptr) {
  std::vector<InlineItem> items;
  bool pending = false;
  const MeasureOnlyScope widths_only;
  collect_words(box, box.node, font, styles, measure, items, pending, true);
  resolve_tab_stops(items);
  if (ends_with_space) *ends_with_space = pending;
  return items;
}

std::optional<float> definite_limit(const css::ComputedStyle* style, float font, std::string_view property) {
  std::string_view v = trimmed_style_value(style, property);
  if (v.empty() || v == "auto" || v == "none" || v.find('%') != std::string_view::npos) return std::nullopt;
  return dimension_px(v, font);
}

std::optional<float> explicit_width(const LayoutBox& box, const css::ComputedStyle* style, float x) {
  if (!style || box.intrinsic_size) return std::nullopt;
  const float font = font_size_px(*style, x);
  std::string_view v = trimmed_style_value(style, "width");
  if (v.empty() || v == "auto" || v.find('%') != std::string_view::npos) return std::nullopt;
  std::optional<float> w = dimension_px(v, font);
  if (!w || !(*w >= 0)) return std::nullopt;
  if (trimmed_style_value(style, "box-sizing") == "border-box")
    *w = std::fmax(*w - (side_length_px(style, "padding", "left", font, 0) +
                         side_length_px(style, "padding", "right", font, 0) + border_side_width(style, "left", font) +
                         border_side_width(style, "right", font)),
                   0.0f);
  if (auto m = definite_limit(style, font, "max-width")) *w = std::fmin(*w, *m);
  if (auto m = definite_limit(style, font, "min-width")) *w = std::fmax(*w, *m);
  return w;
}

// A child's max-content contribution keeps within its min- and max-width,
// min-width winning (CSS Sizing 3 §5.2, CSS 2.2 §10.4); a border-box limit
// holds the child's padding and border.
float within_width_limits(const css::ComputedStyle* style, float parent_font, float content) {
  if (!style || (!style->get(css::PropertyId::kMinWidth) && !style->get(css::PropertyId::kMaxWidth))) return content;
  const float font = font_size_px(*style, parent_font);
  const float edges = trimmed_style_value(style, "box-sizing") == "border-box"
                          ? side_length_px(style, "padding", "left", font, 0) +
                                side_length_px(style, "padding", "right", font, 0) +
                                border_side_width(style, "left", font) + border_side_width(style, "right", font)
                          : 0.0f;
  if (auto m = definite_limit(style, font, "max-width")) content = std::fmin(content, std::fmax(*m - edges, 0.0f));
  if (auto m = definite_limit(style, font, "min-width")) content = std::fmax(content, std::fmax(*m - edges, 0.0f));
  return content;
}

// The max-content lines of inline content (CSS Sizing 3 §5.1: no soft wrap
// opportunity is taken, but forced breaks, <br> and preserved line feeds,
// still end a line): the widest, the first and the last, and the spaces
// that open and close the content, which a line going on across a float
// keeps between its two parts.
struct InlineLines {
  float widest = 0;
  float first = 0;
  float last = 0;
  bool broken = false;  // a forced break parts the first line from the last
  float opening_space = 0;
  float closing_space = 0;
};

InlineLines inline_lines(const LayoutBox& box, float x, const StyleTable& styles, const TextMeasure& measure) {
  bool pending = false;
  const std::vector<InlineItem> items = items_of(box, x, styles, measure, &pending);
  InlineLines lines;
  float total = 0;
  auto end_line = [&] {
    if (!lines.broken) lines.first = total;
    lines.broken = true;
    lines.widest = max_ignoring_nan(lines.widest, total);
    total = 0;
  };
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].break_before) end_line();
    total += items[i].width;
    if (i > 0 && !items[i].tight) total += space_before_item(&items[i - 1], items[i], measure);
    if (items[i].break_after) end_line();
  }
  lines.widest = max_ignoring_nan(max_ignoring_nan(lines.widest, total), 0.0f);
  lines.last = total;
  if (!lines.broken) lines.first = total;
  if (!items.empty()) {
    if (!items.front().tight) lines.opening_space = space_before_item(nullptr, items.front(), measure);
    const InlineItem& end = items.back();
    if (pending && end.is_content())
      lines.closing_space = memo_space_width(measure, end.font_size, end.family) + end.word_spacing;
  }
  return lines;
}

float inline_path_width(const LayoutBox& box, float x, const StyleTable& styles, const TextMeasure& measure) {
  return inline_lines(box, x, styles, measure).widest;
}

std::optional<float> flex_path_width(const LayoutBox& box, const css::ComputedStyle* style, float x,
                                     const StyleTable& styles, const TextMeasure& measure) {
  const float font = font_size_px(*style, x);
  std::string_view direction = trimmed_style_value(style, "flex-direction");
  const bool column = direction.size() >= 6 && direction.starts_with("column");
  const float gap = resolve_gaps(style, font, !column, 0, 0).first;
  float sum = 0, widest = 0;
  size_t count = 0;
  for (const LayoutBox& child : listed_children(box)) {
    const css::ComputedStyle* cs = style_of(styles, child);
    if (is_out_of_flow_style(cs) || (cs && cs->display() == "none")) continue;
    const float outer = within_width_limits(cs, font, intrinsic_sizes(child, font, styles, measure)) + outer_extras(cs, font);
    sum += outer;
    widest = max_ignoring_nan(widest, outer);
    ++count;
  }
  if (count == 0) return std::nullopt;
  const float w = column ? widest : sum + gap * static_cast<float>(count - 1);
  return max_ignoring_nan(w, 0.0f);
}

// A grid's max-content or min-content width: its columns sized under that
// constraint (CSS Grid 2 §12.3) over its in-flow items, plus the gaps. A
// subgrid's columns are its parent's: it is left to the inline measurement.
std::optional<float> grid_path_width(const LayoutBox& box, const css::ComputedStyle* style, float x,
                                     const StyleTable& styles, const TextMeasure& measure, bool min_content) {
  if (!style || trimmed_style_value(style, "grid-template-columns") == "subgrid") return std::nullopt;
  const float font = font_size_px(*style, x);
  const float gap = resolve_gaps(style, font, true, 0, 0).first;
  std::vector<const LayoutBox*> children;
  for (const LayoutBox& child : listed_children(box)) {
    const css::ComputedStyle* cs = style_of(styles, child);
    if (is_out_of_flow_style(cs) || (cs && cs->display() == "none")) continue;
    children.push_back(&child);
  }
  return grid_intrinsic_width(box, children, style, font, gap, styles, measure, min_content);
}

// Floats side by side take the sum of their widths; a float met after
// inline content joins the content's last line and the inline content after
// it goes on in that line (CSS 2.2 §9.5), so the line takes the widths of
// both parts and of the floats between them.
float block_path_width(const LayoutBox& box, const css::ComputedStyle* style, float x, const StyleTable& styles,
                       const TextMeasure& measure) {
  const float font = style ? font_size_px(*style, x) : x;
  float w = 0, run = 0;
  // The line the last inline content left open, with the floats since, and
  // the content itself while no float has asked for its lines yet.
  std::optional<float> open;
  float open_space = 0;  // the space that closed the content
  const LayoutBox* unread = nullptr;
  auto read_open_line = [&] {
    if (!unread) return;
    const InlineLines lines = inline_lines(*unread, font, styles, measure);
    open = lines.last;
    open_space = lines.closing_space;
    unread = nullptr;
  };
  for (const LayoutBox& child : listed_children(box)) {
    const css::ComputedStyle* cs = style_of(styles, child);
    if (is_out_of_flow_style(cs)) continue;
    const float outer =
        within_width_limits(cs, font, intrinsic_sizes(child, font, styles, measure)) + outer_extras(cs, font);
    std::string_view clear = trimmed_style_value(cs, "clear");
    if (clear == "left" || clear == "right" || clear == "both") {
      w = max_ignoring_nan(w, run);
      run = 0;
      open.reset();
      unread = nullptr;
    }
    std::string_view f = trimmed_style_value(cs, "float");
    if (f == "left" || f == "right") {
      run += outer;
      w = max_ignoring_nan(w, run);
      read_open_line();
      if (open) {
        *open += outer;
        w = max_ignoring_nan(w, *open);
      }
    } else if (child.kind == BoxKind::Anonymous && (run > 0 || open)) {
      // Inline content after floats starts in the line they sit in.
      const InlineLines lines = inline_lines(child, font, styles, measure);
      const float space = open ? (lines.opening_space > 0 ? lines.opening_space : open_space) : 0.0f;
      const float first = (open ? *open : run) + space + lines.first;
      w = max_ignoring_nan(max_ignoring_nan(w, first), lines.widest);
      open = lines.broken ? lines.last : first;
      open_space = lines.closing_space;
      run = 0;
    } else {
      w = max_ignoring_nan(max_ignoring_nan(w, run), outer);
      run = 0;
      open.reset();
      unread = child.kind == BoxKind::Anonymous ? &child : nullptr;
    }
  }
  return max_ignoring_nan(w, run);
}

void print_divergence(const LayoutBox& box, float font, float cached, float fresh) {
  std::string line = "OMBRIX_VERIFY_INTRINSIC: divergence box_id=" + std::to_string(box.box_id) + " node=";
  line += box.node ? "Some(" + std::to_string(*box.node) + ")" : std::string("None");
  line += " tag=";
  line += box.tag ? "Some(" + base::debug_quoted(*box.tag) + ")" : std::string("None");
  line += " font=" + base::format_f32(font) + " cached=" + base::format_f32(cached) +
          " fresh=" + base::format_f32(fresh) + "\n";
  std::fputs(line.c_str(), stderr);
}

void memo_store(const LayoutBox& box, float font, float width) {
  // The entries may have been resized by a nested box-tree build.
  if (box.box_id < intrinsic_memo.entries.size())
    intrinsic_memo.entries[box.box_id] = MemoEntry{std::bit_cast<std::uint32_t>(font), width};
}

// Recomputes a memo hit and reports it when it no longer matches.
float verify_hit(const LayoutBox& box, float font, const StyleTable& styles, const TextMeasure& measure,
                 float cached) {
  IntrinsicMemo& memo = intrinsic_memo;
  const float fresh = verified_intrinsic_width(box, font, styles, measure);
  if (std::fabs(fresh - cached) <= 0.01f) return fresh;
  if (++memo.divergences <= kPrintedDivergences) {
    print_divergence(box, font, cached, fresh);
    if (verify_intrinsic_dump_enabled()) dump_divergence(box, font, styles, measure);
  }
  memo_store(box, font, fresh);
  return fresh;
}

// CSS Text 3 §5.2, §5.5: word-break break-all (or break-word) and
// overflow-wrap anywhere make a soft wrap opportunity between any two
// letters, and min-content sizing counts them, where white-space lets lines
// wrap. overflow-wrap break-word does not: it only acts against overflow.
bool breaks_anywhere_for_min_content(const css::ComputedStyle& style) {
  auto value = [&](css::PropertyId id) {
    auto v = style.get(id);
    return v ? base::trim_white_space(*v) : std::string_view();
  };
  const std::string_view ws = value(css::PropertyId::kWhiteSpace);
  if (ws == "nowrap" || ws == "pre") return false;
  std::string_view wrap = value(css::PropertyId::kOverflowWrap);
  if (wrap.empty()) wrap = value(css::PropertyId::kWordWrap);
  const std::string_view word_break = value(css::PropertyId::kWordBreak);
  return wrap == "anywhere" || word_break == "break-all" || word_break == "break-word";
}

// A word that breaks anywhere is, for min-content, as narrow as its widest
// letter. One measure per letter, and only for such words.
void narrow_words_that_break_anywhere(std::vector<InlineItem>& items, const StyleTable& styles,
                                      const TextMeasure& measure) {
  for (InlineItem& item : items) {
    if (!item.is_text() || item.text.size() < 2 || !item.node) continue;
    const css::ComputedStyle* s = node_style(styles, *item.node);
    if (!s || !breaks_anywhere_for_min_content(*s)) continue;
    float widest = 0;
    for (size_t pos = 0; pos < item.text.size();) {
      const size_t at = pos;
      base::utf8_next(item.text, pos);
      widest = std::fmax(widest, measure.measure(std::string_view(item.text).substr(at, pos - at), item.font_size,
                                                 false, item.family));
    }
    item.width = std::fmin(item.width, widest);
  }
}

// A replaced box's intrinsic width is its content width (CSS Sizing 3
// §5.1): the one item that stands for it in a line also holds its margins,
// padding and borders, which its parent adds as the box's edges.
std::optional<float> replaced_content_width(const LayoutBox& box, float x, const StyleTable& styles,
                                            const TextMeasure& measure) {
  if (!box.intrinsic_size) return std::nullopt;
  const std::vector<InlineItem> items = items_of(box, x, styles, measure);
  if (items.size() != 1 || !items[0].replaced) return std::nullopt;
  const InlineItem& it = items[0];
  return std::fmax(it.width - it.margin[0] - it.margin[1] - it.edge[0] - it.edge[1], 0.0f);
}

// A table's content width from its columns side by side: their max-content
// widths, or their min-content widths in the min-content pass, with the
// border spacing between and around them (CSS Tables 3 §3.9.1, §3.9.3).
// None for a box that is no table, or one whose columns measure nothing.
std::optional<float> table_grid_width(const LayoutBox& box, const css::ComputedStyle* style, float x,
                                      const StyleTable& styles, const TextMeasure& measure, bool min_pass) {
  if (table_part_of(box) != TablePart::Table) return std::nullopt;
  float sum = 0;
  const std::vector<float> columns = table_column_widths(box, x, styles, measure, min_pass);
  for (float w : columns) sum += w;
  if (!(sum > 0)) return std::nullopt;
  return sum + table_spacing_room(style, style ? font_size_px(*style, x) : x, columns.size());
}

}  // namespace

std::optional<float> memo_width_at(const LayoutBox& box, float font) {
  const IntrinsicMemo& memo = intrinsic_memo;
  if (box.box_id >= memo.entries.size() || memo.entries[box.box_id].key != std::bit_cast<std::uint32_t>(font))
    return std::nullopt;
  return memo.entries[box.box_id].width;
}

float verified_intrinsic_width(const LayoutBox& box, float font, const StyleTable& styles, const TextMeasure& measure) {
  IntrinsicMemo& memo = intrinsic_memo;
  const bool was_verifying = std::exchange(memo.verifying, true);
  const float fresh = intrinsic_width(box, font, styles, measure);
  memo.verifying = was_verifying;
  return fresh;
}

// Nested flex rows ask for the min-content width of every level below them,
// each walk covering the whole subtree: the answers are kept per box and font
// size for the pass, like the max-content widths.
float min_content_width(const LayoutBox& box, float font_size, const StyleTable& styles, const TextMeasure& measure) {
  IntrinsicMemo& memo = intrinsic_memo;
  if (intrinsic_memo_disabled() || box.box_id == 0 || box.no_probe_memo || memo.verifying ||
      box.box_id >= memo.min_entries.size())
    return fresh_min_content_width(box, font_size, styles, measure);
  const std::uint32_t key = std::bit_cast<std::uint32_t>(font_size);
  if (memo.min_entries[box.box_id].key == key) return memo.min_entries[box.box_id].width;
  const float value = fresh_min_content_width(box, font_size, styles, measure);
  if (box.box_id < memo.min_entries.size()) memo.min_entries[box.box_id] = MemoEntry{key, value};
  return value;
}

float fresh_min_content_width(const LayoutBox& box, float font_size, const StyleTable& styles,
                              const TextMeasure& measure) {
  const css::ComputedStyle* style = style_of(styles, box);
  // A table is never narrower than its columns' minimum widths (CSS Tables 3
  // §3.9.3), whatever width it is given.
  if (auto w = table_grid_width(box, style, font_size, styles, measure, true)) {
    if (style)
      if (auto given = has_definite_width(*style)) return std::fmax(*w, *given);
    return *w;
  }
  if (style)
    if (auto w = has_definite_width(*style)) return *w;
  if (style && (style->display() == "grid" || style->display() == "inline-grid"))
    if (auto w = grid_path_width(box, style, font_size, styles, measure, true)) return *w;
  if (auto w = replaced_content_width(box, font_size, styles, measure)) return *w;
  const float t = style ? font_size_px(*style, font_size) : font_size;
  float best = 0;
  bool any_block = false;
  for (const LayoutBox& child : listed_children(box)) {
    // The anonymous block around inline content among block siblings
    // (CSS 2.2 §9.2.1.1) has no edges of its own: its words count as they are.
    if (child.kind == BoxKind::Anonymous) {
      any_block = true;
      best = max_ignoring_nan(best, min_content_width(child, t, styles, measure));
      continue;
    }
    if (!is_block_level_in_flow(styles, child)) continue;
    any_block = true;
    const css::ComputedStyle* cs = style_of(styles, child);
    float edges = side_or_shorthand(cs, "margin", "left", t) + side_or_shorthand(cs, "margin", "right", t);
    const bool border_box_definite = trimmed_style_value(cs, "box-sizing") == "border-box" && has_definite_width(*cs);
    if (!border_box_definite)
      edges += std::fmax(0.0f, side_or_shorthand(cs, "padding", "left", t)) +
               std::fmax(0.0f, side_or_shorthand(cs, "padding", "right", t)) + border_side_width(cs, "left", t) +
               border_side_width(cs, "right", t);
    best = max_ignoring_nan(best, edges + min_content_width(child, t, styles, measure));
  }
  if (any_block && best > 0) return best;
  std::vector<InlineItem> items = items_of(box, font_size, styles, measure);
  if (items.empty()) return 0;
  narrow_words_that_break_anywhere(items, styles, measure);
  // No line of nowrap text breaks, so its whole run is the narrowest it gets.
  const std::vector<bool> breaks = wrap_opportunities(items, styles);
  const std::vector<float> runs = unbreakable_run_widths(items, breaks, measure);
  float result = std::fmax(0.0f, runs[0]);
  for (size_t i = 1; i < items.size(); ++i)
    if (breaks[i]) result = max_ignoring_nan(result, runs[i]);
  return result;
}

float intrinsic_width(const LayoutBox& box, float x, const StyleTable& styles, const TextMeasure& measure) {
  // A stored width must never depend on the line width of the caller: the
  // percentage base of nested inline boxes is cleared for the computation.
  struct RestoreBase {
    std::optional<float> saved;
    ~RestoreBase() { exchange_inline_percent_base(saved); }
  } restore{exchange_inline_percent_base(std::nullopt)};

  const css::ComputedStyle* style = style_of(styles, box);
  if (auto w = table_grid_width(box, style, x, styles, measure, false)) return *w;
  if (style && style->display() == "table") {
    float widest = 0;
    bool caption = false;
    std::vector<const LayoutBox*> stack;
    for (auto it = listed_children(box).rbegin(); it != listed_children(box).rend(); ++it) stack.push_back(&*it);
    while (!stack.empty()) {
      const LayoutBox* c = stack.back();
      stack.pop_back();
      if (c->node) {
        const css::ComputedStyle* cs = style_of(styles, *c);
        if (cs && cs->display() == "table-caption") {
          caption = true;
          continue;
        }
        widest = max_ignoring_nan(widest, intrinsic_sizes(*c, x, styles, measure));
      } else if (c->text) {
        widest = max_ignoring_nan(widest, intrinsic_sizes(*c, x, styles, measure));
      } else {
        for (auto it = listed_children(*c).rbegin(); it != listed_children(*c).rend(); ++it) stack.push_back(&*it);
      }
    }
    if (caption) return max_ignoring_nan(1.0f, widest);
  }
  if (auto w = replaced_content_width(box, x, styles, measure)) return *w;
  if (auto w = explicit_width(box, style, x)) return *w;
  std::string_view display = style ? style->display() : std::string_view{};
  if (display == "flex" || display == "inline-flex") {
    if (auto w = flex_path_width(box, style, x, styles, measure)) return *w;
    return inline_path_width(box, x, styles, measure);
  }
  if (display == "grid" || display == "inline-grid") {
    if (auto w = grid_path_width(box, style, x, styles, measure, false)) return *w;
    return inline_path_width(box, x, styles, measure);
  }
  bool any_block = false;
  for (const LayoutBox& child : listed_children(box))
    if (child.kind == BoxKind::Block) any_block = true;
  if (!any_block) return inline_path_width(box, x, styles, measure);
  return block_path_width(box, style, x, styles, measure);
}

float intrinsic_sizes(const LayoutBox& box, float font_size, const StyleTable& styles, const TextMeasure& measure) {
  IntrinsicMemo& memo = intrinsic_memo;
  if (intrinsic_memo_disabled() || box.box_id == 0 || box.no_probe_memo || memo.verifying)
    return intrinsic_width(box, font_size, styles, measure);
  const std::uint32_t key = std::bit_cast<std::uint32_t>(font_size);
  const bool inside = box.box_id < memo.entries.size();
  if (inside && memo.entries[box.box_id].key == key) {
    ++memo.hits;
    if (!verify_intrinsic_enabled()) return memo.entries[box.box_id].width;
    return verify_hit(box, font_size, styles, measure, memo.entries[box.box_id].width);
  }
  ++memo.misses;
  const float value = intrinsic_width(box, font_size, styles, measure);
  memo_store(box, font_size, value);
  if (verify_intrinsic_dump_enabled()) store_record(box, font_size, styles, measure);
  return value;
}

void reset_intrinsic_memo(std::uint32_t entries) {
  IntrinsicMemo& memo = intrinsic_memo;
  memo.entries.assign(entries, MemoEntry{});
  memo.min_entries.assign(entries, MemoEntry{});
  memo.hits = 0;
  memo.misses = 0;
}

std::uint64_t take_intrinsic_divergences() { return std::exchange(intrinsic_memo.divergences, 0); }

std::pair<std::uint64_t, std::uint64_t> intrinsic_memo_counts() { return {intrinsic_memo.hits, intrinsic_memo.misses}; }

}  // namespace layout
