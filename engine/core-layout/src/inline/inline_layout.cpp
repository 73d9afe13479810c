// Inline formatting (CSS 2.2 §9.4.2 and §10.8): set-up, greedy line
// breaking beside float exclusions, line heights and baselines, horizontal
// placement with text-align and text-indent, column balancing, then the
// fragments as the block's children.
#include "inline/inline_layout.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "block/containing_blocks.h"
#include "block/inside_marker.h"
#include "block/replaced_content.h"
#include "block/style_lookup.h"
#include "base/unicode.h"
#include "base/utf8.h"
#include "css/computed_style.h"
#include "inline/ellipsis.h"
#include "inline/owned_layout.h"
#include "inline/style_texts_memo.h"
#include "inline/vertical_align.h"
#include "inline/width_memo.h"
#include "layout/box_tree.h"
#include "layout/driver.h"
#include "layout/font_faces.h"
#include "layout/inline_extents.h"
#include "layout/layout_state.h"
#include "layout/length.h"
#include "words/decimal_integer.h"

namespace layout {

namespace {

std::string_view inline_style_value(const css::ComputedStyle* style, css::PropertyId name) {
  if (!style) return {};
  auto v = style->get(name);
  return v ? base::trim_white_space(*v) : std::string_view{};
}

bool has_offset(const css::ComputedStyle* style) {
  using P = css::PropertyId;
  for (P side : {P::kLeft, P::kRight, P::kTop, P::kBottom}) {
    std::string_view v = inline_style_value(style, side);
    if (!v.empty() && v != "auto") return true;
  }
  return false;
}

std::optional<double> plain_number(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::string s(text);
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  if (end != s.c_str() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<std::uint64_t> parse_column_count(std::string_view text) {
  return words::parse_unsigned_decimal(base::trim_white_space(text));
}

struct InlineSetup {
  std::uint64_t columns = 1;
  float line_width = 0;
  float gap = 0;
  std::string_view align = "left";
  float indent = 0;
  bool continued = false;  // the first line goes on from the content before
};

// Alignment of the lines' content (CSS Text 3 §6.1), read from `line_style`:
// the block's own style, or for an anonymous block the style of the element
// it sits in, whose inherited properties it takes (CSS 2.2 §9.2.1.1).
void read_text_align(const css::ComputedStyle* line_style, InlineSetup& s) {
  if (!line_style) return;
  if (auto ta = line_style->get(css::PropertyId::kTextAlign)) {
    auto direction = line_style->get(css::PropertyId::kDirection);
    const bool rtl = direction && *direction == "rtl";
    if (*ta == "end")
      s.align = rtl ? "left" : "right";
    else if (*ta == "start")
      s.align = rtl ? "right" : "left";
    else
      s.align = *ta;
  }
}

InlineSetup read_setup(const css::ComputedStyle* style, const css::ComputedStyle* line_style, float available,
                       float font) {
  InlineSetup s;
  s.line_width = available;
  read_text_align(line_style, s);
  if (!style) return s;
  std::optional<std::uint64_t> count;
  if (auto cc = style->get(css::PropertyId::kColumnCount)) count = parse_column_count(*cc);
  std::optional<float> column_width;
  if (auto cw = style->get(css::PropertyId::kColumnWidth)) column_width = dimension_px(*cw, font);
  if ((count || column_width) && available > 0) {
    float gap = font;
    if (auto g = style->get(css::PropertyId::kColumnGap))
      if (auto v = dimension_px(*g, font)) gap = *v;
    std::uint64_t n;
    if (count) {
      n = *count;
    } else {
      const double q = std::floor((double{available} + gap) / (double{*column_width} + gap));
      n = !(q > 0) ? 0 : q >= 1.8e19 ? std::numeric_limits<std::uint64_t>::max() : static_cast<std::uint64_t>(q);
    }
    if (n == 0) n = 1;
    s.columns = n;
    s.gap = gap;
    s.line_width = std::fmax(static_cast<float>((double{available} - double(n - 1) * gap) / double(n)), 1.0f);
  }
  if (auto ti = style->get(css::PropertyId::kTextIndent))
    if (auto v = eval_length(*ti, font, s.line_width); v && std::isfinite(*v)) s.indent = *v;
  return s;
}

bool wants_word_split(const css::ComputedStyle* s) {
  // Both only add wrap opportunities: where white-space forbids wrapping
  // (nowrap, pre) a long word overflows whole (CSS Text 3 §5.2, §5.5).
  const std::string_view ws = inline_style_value(s, css::PropertyId::kWhiteSpace);
  if (ws == "nowrap" || ws == "pre") return false;
  auto ow = s->get(css::PropertyId::kOverflowWrap);
  if (!ow) ow = s->get(css::PropertyId::kWordWrap);
  if (ow && (*ow == "anywhere" || *ow == "break-word")) return true;
  auto wb = s->get(css::PropertyId::kWordBreak);
  return wb && (*wb == "break-all" || *wb == "break-word");
}

// Counts of items collected before each out-of-flow child, ascending, kept
// in step while a pass turns the item list into another: called before the
// pass takes input item `consumed`, with `produced` items out so far.
void carry_item_marks(std::vector<size_t>& marks, size_t& next, size_t consumed, size_t produced) {
  while (next < marks.size() && marks[next] <= consumed) marks[next++] = produced;
}

// Breaks over-long words where overflow-wrap or word-break allows it (CSS Text 3 §5.2, §5.5).
std::vector<InlineItem> split_long_words(std::vector<InlineItem> items, float line_width, const StyleTable& styles,
                                         const TextMeasure& measure, std::vector<size_t>& marks) {
  auto splits = [&](const InlineItem& item) {
    const bool too_wide = item.is_text() && !item.text.empty() && line_width > 0 && item.width > line_width;
    const css::ComputedStyle* s = too_wide && item.node ? node_style(styles, *item.node) : nullptr;
    return s && wants_word_split(s);
  };
  if (std::none_of(items.begin(), items.end(), splits)) return items;
  std::vector<InlineItem> out;
  out.reserve(items.size());
  size_t next_mark = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    carry_item_marks(marks, next_mark, i, out.size());
    InlineItem& item = items[i];
    if (!splits(item)) {
      out.push_back(std::move(item));
      continue;
    }
    std::vector<size_t> bounds;  // byte offset of every character, then the end
    for (size_t pos = 0; pos < item.text.size();) {
      bounds.push_back(pos);
      base::utf8_next(item.text, pos);
    }
    bounds.push_back(item.text.size());
    const size_t chars = bounds.size() - 1;
    auto width_of = [&](size_t a, size_t b) {
      return measure.measure(std::string_view(item.text).substr(bounds[a], bounds[b] - bounds[a]), item.font_size,
                             false, item.family);
    };
    bool first = true;
    for (size_t s0 = 0; s0 < chars;) {
      size_t end = s0 + 1;
      if (chars - s0 > 1 && !(width_of(s0, s0 + 2) > line_width)) {
        end = s0 + 2;
        // Grow one character at a time; bounded by the word's length.
        while (end < chars && !(width_of(s0, end + 1) > line_width)) ++end;
      }
      InlineItem piece = item;
      piece.text = item.text.substr(bounds[s0], bounds[end] - bounds[s0]);
      piece.width = width_of(s0, end);
      piece.nbsp_start = piece.nbsp_end = piece.image_missing = piece.break_before = false;
      piece.tight = !first;
      // A piece may start a line whatever the word's own break flag was:
      // the split exists to allow exactly that.
      if (!first) piece.last_flag = true;
      out.push_back(std::move(piece));
      first = false;
      s0 = end;
    }
  }
  carry_item_marks(marks, next_mark, items.size(), out.size());
  return out;
}

// The item list of the innermost finished inline layout on this thread, kept
// empty with its capacity for the next one: most blocks' lists are alike.
thread_local std::vector<InlineItem> spare_inline_items;

class ReusedInlineItems {
 public:
  ReusedInlineItems() { items.swap(spare_inline_items); }
  ReusedInlineItems(const ReusedInlineItems&) = delete;
  ReusedInlineItems& operator=(const ReusedInlineItems&) = delete;
  ~ReusedInlineItems() {
    items.clear();
    if (items.capacity() > spare_inline_items.capacity()) items.swap(spare_inline_items);
  }

  std::vector<InlineItem> items;
};

float available_at(const std::vector<FloatExclusion>& floats, float w, float y, float* left_sum) {
  float l = 0, r = 0;
  for (const FloatExclusion& f : floats)
    if (f.top <= y && y < f.bottom) {
      float& taken = f.right ? r : l;
      taken = std::fmax(taken, f.offset + f.width);
    }
  if (left_sum) *left_sum = l;
  return std::fmax(w - l - r, 0.0f);
}

struct Line {
  std::vector<size_t> items;
  float top = 0;
  // The highest the line may sit: below the floats it had no room beside.
  float min_top = -std::numeric_limits<float>::infinity();
  float height = 0;
  float baseline = 0;
  float largest = 0;
};

bool holds_nowrap(NodeId holder, const StyleTable& styles) {
  const css::ComputedStyle* s = node_style(styles, holder);
  return s && inline_style_value(s, css::PropertyId::kWhiteSpace) == "nowrap";
}

// CSS Text 3 §5.1: the white-space of the element that holds the break
// decides it. An atomic inline's own white-space governs only its inside,
// so a break before one is its parent's (a nowrap text field still wraps).
// A break at a space is decided by the element whose text holds the space,
// so a space ending the text before a nowrap element may still break.
bool is_nowrap(const InlineItem& item, const StyleTable& styles) {
  if (item.space_run && item.space_run->holder) return holds_nowrap(*item.space_run->holder, styles);
  if (!item.node) return false;
  std::optional<NodeId> holder = item.node;
  if (item.replaced || item.inline_box || item.measured_atomic) holder = layout_parent(*item.node);
  return holder && holds_nowrap(*holder, styles);
}

// Consecutive items mostly share their node: the answer for the last node is
// kept. An item after a space of an earlier run is asked afresh.
class NowrapReader {
 public:
  explicit NowrapReader(const StyleTable& styles) : styles_(styles) {}
  bool operator()(const InlineItem& item) {
    if (item.space_run && item.space_run->holder) {
      known_ = false;
      return is_nowrap(item, styles_);
    }
    const bool has_node = item.node.has_value();
    const NodeId node = item.node.value_or(0);
    if (!known_ || has_node != has_node_ || node != node_) {
      has_node_ = has_node;
      node_ = node;
      nowrap_ = is_nowrap(item, styles_);
      known_ = true;
    }
    return nowrap_;
  }

 private:
  const StyleTable& styles_;
  NodeId node_ = 0;
  bool has_node_ = false;
  bool nowrap_ = false;
  bool known_ = false;
};

bool line_has_content(const std::vector<InlineItem>& items, const std::vector<size_t>& line) {
  for (size_t i : line)
    if (items[i].is_content()) return true;
  return false;
}

}  // namespace

float leading_above(float line_height, const VerticalMetrics& vm) {
  return std::floor((line_height - (vm.ascent + vm.descent)) * 0.5f);
}

std::vector<bool> wrap_opportunities(const std::vector<InlineItem>& items, const StyleTable& styles) {
  std::vector<bool> breaks = break_opportunities(items);
  NowrapReader nowrap(styles);
  for (std::size_t i = 0; i < items.size(); ++i)
    if (breaks[i] && nowrap(items[i])) breaks[i] = false;
  return breaks;
}

namespace {

// Greedy breaking: an item goes to the next line when its unbreakable run
// would pass the width beside the floats at the line's estimated middle.
constexpr float kLayoutUnit = 1.0f / 64.0f;

std::vector<Line> break_lines(const std::vector<InlineItem>& items, const std::vector<float>& gaps,
                              const std::vector<FloatExclusion>& floats, float w, float indent, float top, float font,
                              const StyleTable& styles, const std::optional<LineContinuation>& continuation,
                              float trailing_glue) {
  std::vector<Line> lines;
  if (items.empty()) return lines;
  const float p = std::fmax(font * 1.2f, 1.0f);
  float y = top;
  // The text indent narrows the first line (CSS Text 3 §8.1).
  float a = available_at(floats, w, y + p / 2, nullptr) - indent;
  // The runs end only where a line may wrap: the pieces of a nowrap word
  // make one run, measured whole against the room left.
  const std::vector<bool> breaks = wrap_opportunities(items, styles);
  std::vector<float> runs = unbreakable_run_widths(items, breaks, gaps);
  // The last run goes on past the content's end (offer_trailing_glue).
  if (trailing_glue > 0)
    for (size_t i = runs.size(); i-- > 0;) {
      runs[i] += trailing_glue;
      if (breaks[i]) break;
    }
  Line current;
  float used = 0;
  auto close = [&] {
    // The next line most likely holds about as many items: one allocation.
    const size_t hint = current.items.size();
    lines.push_back(std::move(current));
    current = Line{};
    current.items.reserve(hint);
    y += p;
    a = available_at(floats, w, y + p / 2, nullptr);
    used = 0;
  };
  // CSS 2.2 §9.5: a line box beside floats too narrow for its first piece of
  // content moves down past the float bottoms until the piece fits or no
  // float is left beside it. Each step passes one float bottom at least and
  // reads every float, so the steps are bounded: after that many the line
  // stays where it has got to.
  constexpr size_t kMaxFloatSteps = 32;
  auto drop_below_floats = [&](size_t i) {
    const size_t steps = std::min(floats.size(), kMaxFloatSteps);
    for (size_t step = 0; step < steps && runs[i] > a + 0.5f && a < w; ++step) {
      float next = std::numeric_limits<float>::infinity();
      for (const FloatExclusion& f : floats)
        if (f.top <= y + p / 2 && y + p / 2 < f.bottom) next = std::fmin(next, f.bottom);
      if (!std::isfinite(next)) return;
      y = next;
      a = available_at(floats, w, y + p / 2, nullptr) - (lines.empty() ? indent : 0.0f);
      current.min_top = y;
    }
  };
  // The first line going on from the content before holds content already:
  // the space before its first word counts, unless the word does not fit
  // there and the line starts afresh below.
  bool continues = continuation.has_value();
  auto give_up_continuation = [&] {
    continues = false;
    indent -= continuation->indent;
    y = std::fmax(y, continuation->resume_top);
    a = available_at(floats, w, y + p / 2, nullptr) - indent;
    current.min_top = y;
  };
  for (size_t i = 0; i < items.size(); ++i) {
    const InlineItem& item = items[i];
    if (item.break_before && !current.items.empty()) close();
    auto space = [&] {
      const bool after_content = line_has_content(items, current.items) || (continues && lines.empty());
      return item.tight || !after_content ? 0.0f : gaps[i];
    };
    if (continues && lines.empty() && current.items.empty() && (item.break_before || space() + runs[i] > a + 0.5f))
      give_up_continuation();
    if (current.items.empty() && !floats.empty() && !continues) drop_below_floats(i);
    float s = space();
    if (!current.items.empty() && breaks[i]) {
      // Widths are float sums taken in another order by the intrinsic
      // sizes: a shrink-to-fit box holds its own words even when the sums
      // part below a 64th of a pixel, the unit browsers lay out in.
      const float tolerance = runs[i] > item.width + 0.0001f ? 0.5f : kLayoutUnit;
      if (used + s + runs[i] > a + tolerance) {
        close();
        s = space();
      }
    }
    current.items.push_back(i);
    used += s + item.width;
    // A <br> is a forced break ending the line it sits on: its font counts
    // for that line's height, not the next one's, and a <br> first in the
    // block ends an empty line of its own.
    if (item.break_after) close();
  }
  if (current.items.empty()) return lines;
  // A forced break that ends the block (a preserved line feed before the
  // block's end, a trailing <br>) opens no line box of its own (CSS Text 3
  // section 4.1.3): its empty items close the line before it.
  const bool after_forced_break = !lines.empty() && (items[current.items.front()].break_before ||
                                                     items[lines.back().items.back()].break_after);
  if (after_forced_break && !line_has_content(items, current.items)) {
    std::vector<size_t>& last = lines.back().items;
    last.insert(last.end(), current.items.begin(), current.items.end());
  } else {
    lines.push_back(std::move(current));
  }
  return lines;
}

float round_away(float v) { return std::round(v); }

float leading_below(float line_height, const VerticalMetrics& vm) {
  return line_height - (vm.ascent + vm.descent) - leading_above(line_height, vm);
}

float max_nan_safe(float a, float b) { return std::isnan(b) ? a : (std::isnan(a) ? b : std::fmax(a, b)); }

const css::ComputedStyle* item_style(const InlineItem& item, const StyleTable& styles) {
  return item.node ? node_style(styles, *item.node) : nullptr;
}

bool label_is_bottom_control(const InlineItem& item) {
  if (!item.replaced || !item.replaced->label) return false;
  std::string_view l = *item.replaced->label;
  return l.starts_with("\x01" "col") || l.starts_with("\x01" "fil");
}

// A checkbox or radio button: on the baseline it stands on its border box,
// its bottom margin reaching below, as browsers place them (HTML §15.5.11
// leaves the look of these widgets to the platform).
bool is_toggle_control(const InlineItem& item) {
  return item.replaced && item.replaced->label && item.replaced->label->starts_with("\x01" "ctl");
}

// The last answers of the per-item style reads: the items of a line mostly
// share one font size, family and node.
// The last few reads kept, the newest in place of the oldest.
template <class Entry, std::size_t N = 4>
class RecentReads {
 public:
  template <class Match>
  Entry* find(Match match) {
    for (std::uint8_t i = 0; i < count_; ++i)
      if (match(entries_[i])) return &entries_[i];
    return nullptr;
  }
  const Entry& add(Entry entry) {
    Entry& slot = entries_[next_];
    slot = std::move(entry);
    next_ = static_cast<std::uint8_t>((next_ + 1) % N);
    if (count_ < N) ++count_;
    return slot;
  }

 private:
  std::array<Entry, N> entries_{};
  std::uint8_t count_ = 0, next_ = 0;
};

// The last few reads of one paragraph: words of the block and of the inline
// elements inside it take turns, so one entry would miss at every change.
// Line heights are keyed on the "line-height" text itself, which an inline
// element inherits from its block as the same text.
struct LineReadMemo {
  struct Height {
    const css::ComputedStyle* style;
    std::string_view text;
    float size;
    FontFamily family;
    float height;
  };
  struct Align {
    std::optional<NodeId> node;
    std::string_view align;
  };
  // The block's own line height (its strut's), which every line reads: the
  // same style, size and control state throughout a paragraph, so only the
  // family can change from line to line.
  struct Strut {
    FontFamily family;
    float height;
  };
  RecentReads<Height> heights;
  RecentReads<Align> aligns;
  RecentReads<Strut, 2> struts;
};

struct LineContext {
  const std::vector<InlineItem>& items;
  const std::vector<float>& gaps;  // space_before_item of each item
  const StyleTable& styles;
  const TextMeasure& measure;
  const css::ComputedStyle* block_style;
  const css::ComputedStyle* line_style;
  float block_font;
  bool control;
  LineReadMemo& memo;
  // The first available face of the block's own fonts: its strut's
  // (CSS 2.2 §10.8.1), whatever the words of a line are set in. Absent for
  // a block without a style, whose lines take their largest word's.
  std::optional<FontFamily> strut_family;
};

// The line height of a text item at its own font size: its element's
// (CSS 2.2 §10.8.1: each inline box is as tall as its own line-height,
// which an inline element may set), a control's text taking the control's.
float text_item_line_height(const LineContext& lc, const InlineItem& item) {
  const css::ComputedStyle* style = lc.control ? nullptr : item_style(item, lc.styles);
  if (!style) style = lc.block_style;
  LineReadMemo& m = lc.memo;
  auto same_font = [&](const LineReadMemo::Height& h) { return h.size == item.font_size && h.family == item.family; };
  if (const auto* h = m.heights.find([&](const auto& h) { return h.style == style && same_font(h); })) return h->height;
  // line_height reads nothing of the style but this text.
  const std::string_view text = inline_style_value(style, css::PropertyId::kLineHeight);
  if (auto* h = m.heights.find([&](const auto& h) {
        return h.text.data() == text.data() && h.text.size() == text.size() && same_font(h);
      })) {
    h->style = style;
    return h->height;
  }
  return m.heights.add({style, text, item.font_size, item.family,
                        line_height(style, item.font_size, lc.measure, item.family, lc.control)})
      .height;
}

bool beyond_ascii(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

bool line_height_is_normal(const LineContext& lc, const InlineItem& item) {
  const css::ComputedStyle* style = lc.control ? nullptr : item_style(item, lc.styles);
  if (!style) style = lc.block_style;
  const std::string_view v = inline_style_value(style, css::PropertyId::kLineHeight);
  return v.empty() || v == "normal" || v == "unset" || v == "inherit" || v == "initial";
}

// Whether a style is the block's own (or its first line's).
bool is_root_style(const LineContext& lc, const css::ComputedStyle* style) {
  return style == lc.block_style || style == lc.line_style;
}

// CSS 2.2 §10.8.1: "vertical-align" applies to inline-level boxes (and
// cells, which align their content as a whole). Text straight in the block
// (a row's or a cell's anonymous block, a block of its own) sits in the
// block's root inline box, which it does not move.
std::string_view item_vertical_align(const LineContext& lc, const InlineItem& item) {
  LineReadMemo& m = lc.memo;
  if (const auto* a = m.aligns.find([&](const auto& a) { return a.node == item.node; })) return a->align;
  const css::ComputedStyle* style = item_style(item, lc.styles);
  const bool root_text = item.is_text() && is_root_style(lc, style);
  return m.aligns.add({item.node, root_text ? std::string_view() : inline_style_value(style, css::PropertyId::kVerticalAlign)})
      .align;
}

float text_item_ascent(const LineContext& lc, const InlineItem& item) {
  const float lh = text_item_line_height(lc, item);
  const VerticalMetrics vm = lc.measure.vertical_metrics(item.font_size, item.family);
  return leading_above(lh, vm) + vm.ascent;
}

// Half the parent's x-height, the lift of a "middle" box above the baseline;
// taken as a quarter of the ascent, which the faces in use come close to.
float half_x_height(const TextMeasure& measure, const InlineItem& item) {
  return measure.vertical_metrics(item.font_size, item.family).ascent * 0.25f;
}

// The height a replaced item is aligned by. CSS 2.2 §10.8.1: a failed image
// shown as its text is aligned by its text's inline box, as tall as the line
// height, which holds the text's content area (the item's own box) with the
// leading around it.
float replaced_aligned_height(const LineContext& lc, const InlineItem& item) {
  return item.inline_alt ? text_item_line_height(lc, item) : item.replaced->height;
}

// How far the item's own box lies below the top of the box it is aligned by.
float replaced_leading_above(const LineContext& lc, const InlineItem& item) {
  if (!item.inline_alt) return 0;
  return leading_above(text_item_line_height(lc, item), lc.measure.vertical_metrics(item.font_size, item.family));
}

float replaced_outer_height(const LineContext& lc, const InlineItem& item) {
  return item.margin[2] + item.edge[2] + replaced_aligned_height(lc, item) + item.edge[3] + item.margin[3];
}

// How far a replaced box's margin box reaches above the baseline
// (CSS 2.2 §10.8.1). "top" and "bottom" boxes are placed against the line box
// instead and lift nothing; the rest sit on the baseline.
float replaced_ascent(const LineContext& lc, const InlineItem& item) {
  const float outer = replaced_outer_height(lc, item);
  std::string_view va = inline_style_value(item_style(item, lc.styles), css::PropertyId::kVerticalAlign);
  if (va == "top" || va == "bottom") return 0;
  if (va == "middle") return outer * 0.5f + half_x_height(lc.measure, item);
  if (va == "text-top") return std::fmin(outer, lc.measure.vertical_metrics(item.font_size, item.family).ascent);
  if (va == "text-bottom") return std::fmax(outer - lc.measure.vertical_metrics(item.font_size, item.family).descent, 0.0f);
  if (item.inline_alt) return item.margin[2] + item.edge[2] + text_item_ascent(lc, item);
  return is_toggle_control(item) ? outer - item.margin[3] : outer;
}

// Below the baseline, a failed image shown as its text reaches as its text
// does: the font's descent and the leading under it, then its own edges.
// Its box stands from the top of the text's line, so where the missing-image
// icon is taller than the text above the baseline (a small or monospace
// font), the icon's foot reaches lower and deepens the line, as browsers
// draw it.
float alt_text_descent(const LineContext& lc, const InlineItem& item) {
  const float lh = text_item_line_height(lc, item);
  const VerticalMetrics vm = lc.measure.vertical_metrics(item.font_size, item.family);
  const float text_below = vm.descent + leading_below(lh, vm);
  const float icon_below = kMissingImageIconSide - (leading_above(lh, vm) + vm.ascent);
  return std::fmax(text_below, icon_below) + item.edge[3] + item.margin[3];
}

bool replaced_on_baseline(const LineContext& lc, const InlineItem& item) {
  return sits_on_baseline(inline_style_value(item_style(item, lc.styles), css::PropertyId::kVerticalAlign));
}

// How far it reaches below the baseline; the line box's height covers "top"
// and "bottom" boxes whole.
float replaced_descent(const LineContext& lc, const InlineItem& item) {
  std::string_view va = inline_style_value(item_style(item, lc.styles), css::PropertyId::kVerticalAlign);
  if (va == "top" || va == "bottom") return 0;
  return std::fmax(replaced_outer_height(lc, item) - replaced_ascent(lc, item), 0.0f);
}

// Whether an atomic box's "vertical-align" puts its top or bottom against
// the parent's text: CSS 2.2 §10.8.1 "text-top" and "text-bottom".
bool aligns_to_text_edge(std::string_view va) { return va == "text-top" || va == "text-bottom"; }

// Whether an atomic box counts in the line's ascent and descent: on the
// baseline, or against the parent's text edges.
bool reaches_below_baseline(std::string_view va) { return sits_on_baseline(va) || aligns_to_text_edge(va); }

float item_ascent(const LineContext& lc, const InlineItem& item) {
  if (item.inline_box) {
    const std::string_view va = item_vertical_align(lc, item);
    if (aligns_to_text_edge(va)) {
      // The parent's content area is the block's strut text (the font the
      // line's strut is set in), whose ascent and descent the top or the
      // bottom of the margin box meets.
      const VerticalMetrics parent =
          lc.measure.vertical_metrics(lc.block_font, lc.strut_family.value_or(item.family));
      return va == "text-top" ? parent.ascent : item.box_height - parent.descent;
    }
    if (!sits_on_baseline(va)) return 0;
    return item.baseline ? *item.baseline : item.box_height;
  }
  if (item.replaced) {
    if (label_is_bottom_control(item)) return 0;
    return replaced_ascent(lc, item);
  }
  return text_item_ascent(lc, item);
}

// Where the line's first item that takes room sits (its size when none does).
size_t first_content_on_line(const LineContext& lc, const Line& line) {
  for (size_t k = 0; k < line.items.size(); ++k) {
    const InlineItem& item = lc.items[line.items[k]];
    if (item.is_content() || item.width > 0) return k;
  }
  return line.items.size();
}

// The style of the element whose collapsible space stays before the line's
// k-th item, or null; `first` is first_content_on_line. CSS Text 3 §4.1.1,
// §4.1.2: a space between two inline elements belongs to the run it sits in
// (the paragraph's own text, or an element holding only that space) and is
// removed only at the line's start, so it is that run's text on the line.
const css::ComputedStyle* kept_space_style(const LineContext& lc, const Line& line, size_t k, size_t first) {
  const InlineItem& item = lc.items[line.items[k]];
  if (k <= first || !item.space_run || !item.space_run->holder) return nullptr;
  return node_style(lc.styles, *item.space_run->holder);
}

// Whether the line holds content of the element a <br> item sits in other
// than the break: its own words or those of the elements inside it (the
// block's own break: any content); `first` is first_content_on_line. Each
// word's element chain is walked up to that element or the block, so a
// line (which a break ends) costs its items times their nesting.
bool break_holder_has_content(const LineContext& lc, const Line& line, const InlineItem& br, size_t first) {
  if (first >= line.items.size()) return false;
  const std::optional<NodeId> holder = br.node ? layout_parent(*br.node) : std::nullopt;
  if (!holder || is_root_style(lc, node_style(lc.styles, *holder))) return true;
  for (size_t k = first; k < line.items.size(); ++k) {
    const InlineItem& it = lc.items[line.items[k]];
    if (!it.is_content() || !it.node) continue;
    std::optional<NodeId> n = it.node;
    for (int steps = 0; n && steps < kMaxBoxDepth; ++steps) {
      if (*n == *holder) return true;
      if (is_root_style(lc, node_style(lc.styles, *n))) break;
      n = layout_parent(*n);
    }
  }
  return false;
}

// Whether the line holds text of the block's own root inline box: a word
// whose style is the block's (not an inline element's), or a space of the
// block's own text kept between two inline elements.
bool line_holds_root_text(const LineContext& lc, const Line& line, size_t first) {
  for (size_t k = 0; k < line.items.size(); ++k) {
    const InlineItem& item = lc.items[line.items[k]];
    const css::ComputedStyle* space = kept_space_style(lc, line, k, first);
    if (space && is_root_style(lc, space)) return true;
    if (!item.is_text() || item.text.empty()) continue;
    const css::ComputedStyle* style = item_style(item, lc.styles);
    if (!style || is_root_style(lc, style)) return true;
  }
  return false;
}

bool is_list_item(const css::ComputedStyle* style) {
  return style && base::trim_white_space(style->display()) == "list-item";
}

float strut_line_height(const LineContext& lc, FontFamily family) {
  if (const auto* s = lc.memo.struts.find([&](const auto& s) { return s.family == family; })) return s->height;
  return lc.memo.struts.add({family, line_height(lc.line_style, lc.block_font, lc.measure, family, lc.control)}).height;
}

// The baseline shift of a "vertical-align" value, `m` the line's largest font
// standing for the parent's. CSS 2.2 §10.8.1 leaves the amounts of "sub" and
// "super" open; browsers lower by a fifth of the parent's font size and raise
// by a third, a pixel more each, in whole pixels.
float text_shift(std::string_view va, float m) {
  if (va == "sub") return std::round(m / 5 + 1);
  if (va == "super") return -std::round(m / 3 + 1);
  if (va == "text-top") return -0.1f * m;
  if (va == "text-bottom") return 0.1f * m;
  return 0;
}

// The shift the "sub" and "super" inline elements around a text item's own
// element give it.
float enclosing_shift(const InlineItem& item, float m) {
  float shift = 0;
  if (item.enclosing_super) shift += static_cast<float>(item.enclosing_super) * text_shift("super", m);
  if (item.enclosing_sub) shift += static_cast<float>(item.enclosing_sub) * text_shift("sub", m);
  return shift;
}

void measure_line(const LineContext& lc, Line& line) {
  const std::vector<InlineItem>& items = lc.items;
  float m = 0;
  FontFamily family = lc.strut_family.value_or(items[line.items.front()].family);
  float best = -std::numeric_limits<float>::infinity();
  float er = 0, ea = 0, img = 0, bare = 0;
  for (size_t i : line.items) {
    const InlineItem& it = items[i];
    m = max_nan_safe(m, it.font_size);
    if (!(it.font_size < best)) {
      best = it.font_size;
      if (!lc.strut_family) family = it.family;
    }
    if (it.replaced && it.inline_alt && replaced_on_baseline(lc, it)) {
      er = max_nan_safe(er, replaced_ascent(lc, it) + alt_text_descent(lc, it));
    } else if (it.replaced) {
      const float outer = replaced_aligned_height(lc, it) + it.margin[2] + it.margin[3];
      er = max_nan_safe(er, outer);
      if (it.is_img && replaced_on_baseline(lc, it)) img = max_nan_safe(img, outer);
    }
    if (it.inline_box && !it.replaced) {
      ea = max_nan_safe(ea, it.box_height);
      if (it.bottom_baseline) bare = max_nan_safe(bare, it.box_height);
    }
  }
  line.largest = m;
  // Quirks Mode §3.3 and §3.4: in a quirks or limited-quirks document an
  // inline box without text of its own, the block's root inline box
  // included, sets no minimum for the line: a line of images is as tall as
  // its images, and a line whose words all sit in an inline element (a
  // <code> alone in a paragraph) as tall as that element's line height.
  // A list item's own lines keep it there too, as browsers lay them out,
  // whether or not the item shows a marker.
  const size_t first = first_content_on_line(lc, line);
  const bool strut = !quirks_line_rules() || is_list_item(lc.block_style) || line_holds_root_text(lc, line, first);
  if (img > 0 && strut) er = max_nan_safe(er, round_away(img + 0.2f * m));
  if (bare > 0) {
    const FontMetrics fm = lc.measure.font_metrics(lc.block_font, family);
    const float s = fm.ascender + fm.descender;
    const float below = s > 0 ? fm.descender + (line_height(lc.line_style, lc.block_font, lc.measure, family, false) - s) * 0.5f
                              : 0.2f * m;
    ea = max_nan_safe(ea, round_away(bare + below));
  }
  const float lh = strut_line_height(lc, family);
  const VerticalMetrics vm = lc.measure.vertical_metrics(lc.block_font, family);
  float above = strut ? vm.ascent + leading_above(lh, vm) : 0.0f;
  float below = strut ? vm.descent + leading_below(lh, vm) : 0.0f;
  for (size_t k = 0; k < line.items.size(); ++k) {
    const InlineItem& it = items[line.items[k]];
    // A space kept before the item in an inline element of its own (one
    // holding nothing else) is that element's text: its inline box is as
    // tall as the element's line height, set in the space's font.
    if (const css::ComputedStyle* space = kept_space_style(lc, line, k, first); space && !is_root_style(lc, space)) {
      const SpaceRun& run = *it.space_run;
      const float lhs = line_height(space, run.font_size, lc.measure, run.family, lc.control);
      const VerticalMetrics vs = lc.measure.vertical_metrics(run.font_size, run.family);
      above = max_nan_safe(above, leading_above(lhs, vs) + vs.ascent);
      below = max_nan_safe(below, vs.descent + leading_below(lhs, vs));
    }
    // Quirks Mode §3.3: a <br> is no text; in a quirks document it gives
    // the line the height of the element it sits in only when that element
    // holds nothing else on the line.
    if (it.break_after && it.text.empty() && quirks_line_rules() && break_holder_has_content(lc, line, it, first))
      continue;
    if (it.is_text()) {
      const float lhi = text_item_line_height(lc, it);
      const VerticalMetrics vi = lc.measure.vertical_metrics(it.font_size, it.family);
      // A word raised or lowered by "sub" or "super" (CSS 2.2 §10.8.1) takes
      // the line box with it; "text-top" and "text-bottom" words keep within
      // their parent's text.
      const std::string_view va = item_vertical_align(lc, it);
      const float lifted = enclosing_shift(it, m);
      const float shift = (va == "sub" || va == "super" ? text_shift(va, m) : 0.0f) + lifted;
      if (it.lift_font_size > 0) {
        // The box of the shifted element around the item, at the element's
        // own shift (the item's own one aside).
        const float lhl = line_height(lc.block_style, it.lift_font_size, lc.measure, it.lift_family, lc.control);
        const VerticalMetrics vl = lc.measure.vertical_metrics(it.lift_font_size, it.lift_family);
        below = max_nan_safe(below, vl.descent + leading_below(lhl, vl) + lifted);
        above = max_nan_safe(above, leading_above(lhl, vl) + vl.ascent - lifted);
      }
      below = max_nan_safe(below, vi.descent + leading_below(lhi, vi) + shift);
      // Its ascent (text_item_ascent) from the same height and metrics.
      above = max_nan_safe(above, leading_above(lhi, vi) + vi.ascent - shift);
      // Under "line-height: normal" the faces its characters fall back to
      // have their say too (CSS Inline 3 §5.1: normal takes the metrics of
      // the fonts used), as browsers size such lines.
      // ASCII is drawn in the first available font: only a word beyond it
      // is looked at.
      if (beyond_ascii(it.text) && line_height_is_normal(lc, it)) {
        const VerticalMetrics used = lc.measure.text_vertical_metrics(it.text, it.font_size, it.family);
        below = max_nan_safe(below, used.descent + shift);
        above = max_nan_safe(above, used.ascent - shift);
      }
      continue;
    }
    if (it.replaced && !label_is_bottom_control(it) && (!replaced_on_baseline(lc, it) || is_toggle_control(it))) {
      below = max_nan_safe(below, replaced_descent(lc, it));
    } else if (it.replaced && it.inline_alt) {
      below = max_nan_safe(below, alt_text_descent(lc, it));
    } else if (it.inline_box && !it.replaced && reaches_below_baseline(item_vertical_align(lc, it))) {
      // An inline-block reaches below the baseline by what lies under its
      // own baseline (CSS 2.2 §10.8.1): a button whose text is centred in
      // it deepens the line as much as it raises it.
      below = max_nan_safe(below, it.box_height - item_ascent(lc, it));
    }
    above = max_nan_safe(above, item_ascent(lc, it));
  }
  line.baseline = line.top + above;
  line.height = max_nan_safe(max_nan_safe(max_nan_safe(above + below, er), ea), 0.0f);
}

// The top of a text item's content area (its ascent plus descent). CSS 2.2
// §10.8.1: "top" and "bottom" align the top or bottom of the item's
// line-height box with the line box's, the content area lying inside it by
// the leading; the rest sit on the baseline, shifted by their alignment.
float text_item_top(const LineContext& lc, const InlineItem& item, const Line& line, const VerticalMetrics& vm) {
  const std::string_view va = item_vertical_align(lc, item);
  if (va == "top") return line.top + leading_above(text_item_line_height(lc, item), vm);
  if (va == "bottom")
    return line.top + line.height - leading_below(text_item_line_height(lc, item), vm) - (vm.ascent + vm.descent);
  return line.baseline + text_shift(va, line.largest) + enclosing_shift(item, line.largest) - vm.ascent;
}

// CSS 2.2 §10.6.1, §8.1: the vertical padding and borders of an inline
// element lie above and below its content area and leave the line's height
// alone; its horizontal ones are the edges of its first and last fragments,
// the spacers at its start and end. Its fragments carry them so that its
// background and borders are painted where browsers paint them.
struct InlineFrame {
  bool framed = false;
  float border[4] = {0, 0, 0, 0};
  float padding[4] = {0, 0, 0, 0};
};

InlineFrame inline_frame_of(const css::ComputedStyle* s, float font) {
  InlineFrame out;
  if (!s || !base::equals_ignore_ascii_case(base::trim_white_space(s->display()), "inline")) return out;
  for (const Side side : {kTop, kRight, kBottom, kLeft}) {
    out.border[side] = border_side_width(s, side, font);
    out.padding[side] = side_length_px(s, padding_longhand(side), css::PropertyId::kPadding, font, 0);
    if (out.border[side] > 0 || out.padding[side] > 0) out.framed = true;
  }
  return out;
}

// The properties inline_frame_of reads, the scrollbar room's among them.
constexpr std::array kInlineFrameInputs = {
    css::PropertyId::kDisplay,          css::PropertyId::kBorderTopStyle,  css::PropertyId::kBorderRightStyle,
    css::PropertyId::kBorderBottomStyle, css::PropertyId::kBorderLeftStyle, css::PropertyId::kBorderTopWidth,
    css::PropertyId::kBorderRightWidth, css::PropertyId::kBorderBottomWidth, css::PropertyId::kBorderLeftWidth,
    css::PropertyId::kPaddingTop,       css::PropertyId::kPaddingRight,    css::PropertyId::kPaddingBottom,
    css::PropertyId::kPaddingLeft,      css::PropertyId::kPadding,         css::PropertyId::kOverflow,
    css::PropertyId::kOverflowX,        css::PropertyId::kOverflowY,       css::PropertyId::kDirection};

// The frames last read while one style index is open, by where their
// inputs lie: the inline elements of one kind in every paragraph share them.
thread_local StyleTextsMemo<kInlineFrameInputs.size(), InlineFrame> inline_frame_memo(kInlineFrameInputs);

InlineFrame shared_inline_frame_of(const css::ComputedStyle* s, float font) {
  const StyleIndexScope* index = active_style_index();
  if (!index || !s) return inline_frame_of(s, font);
  return inline_frame_memo.get(index->id(), *s, font, [&] { return inline_frame_of(s, font); });
}

// The frame of the element a fragment belongs to, looked up once for each
// element of a paragraph: the last few are kept, as the words of an element
// and of the element around it (its backdrop) take turns.
class FrameLookup {
 public:
  explicit FrameLookup(const StyleTable& styles) : styles_(styles) {}
  const InlineFrame& of(NodeId node, float font) {
    if (const Entry* e = entries_.find([&](const Entry& e) { return e.node == node && e.font == font; })) return e->frame;
    return entries_.add({node, font, shared_inline_frame_of(node_style(styles_, node), font)}).frame;
  }

 private:
  struct Entry {
    NodeId node;
    float font;
    InlineFrame frame;
  };
  const StyleTable& styles_;
  RecentReads<Entry> entries_;
};

// Gives a fragment its element's vertical padding and borders, and an edge
// spacer the side it stands for: its content box shrinks to nothing at the
// inner end, the margin being what the spacer holds beyond them.
void frame_fragment(LayoutBox& f, const InlineFrame& frame, std::uint8_t edge_side) {
  if (!frame.framed) return;
  for (const Side side : {kTop, kBottom}) {
    f.border[side] = frame.border[side];
    f.padding[side] = frame.padding[side];
  }
  if (edge_side == 0) return;
  const Side side = edge_side == 1 ? kLeft : kRight;
  f.border[side] = std::fmin(frame.border[side], f.width);
  f.padding[side] = std::fmin(frame.padding[side], f.width - f.border[side]);
  f.margin[side] = f.width - f.border[side] - f.padding[side];
  if (side == kLeft) f.x += f.width;
  f.width = 0;
}

// The static position's y of an out-of-flow box with `before` items ahead of
// it: the content top when none, else the bottom of the line holding the
// last of them. The lines hold ascending item indices and the boxes come in
// ascending `before`, so `line` only moves forward over all the boxes.
float static_line_bottom(const std::vector<Line>& lines, size_t& line, size_t before, float top, float cursor) {
  if (before == 0) return top;
  for (; line < lines.size(); ++line)
    if (!lines[line].items.empty() && lines[line].items.back() >= before - 1)
      return lines[line].top + lines[line].height;
  return cursor;
}

struct Placement {
  std::vector<LayoutBox> fragments;
  std::vector<std::pair<size_t, size_t>> line_fragments;  // [first, end) per line
  float last_left = 0;  // the content extent of the last line
  float last_right = 0;
};

void mark_fragment(LayoutBox& f, const InlineItem& item, const LayoutBox& block) {
  f.kind = BoxKind::Inline;
  f.node = item.node;
  f.inline_containing_block = item.owner;
  f.inline_fade = item.fade;
  f.no_probe_memo = 1;
  f.own_block_fragment = item.node && block.node && *item.node == *block.node;
}

// The size, painter hint, picture and payload of a replaced item on its fragment.
void carry_replaced_content(LayoutBox& f, const InlineItem& item) {
  const ReplacedContent& r = *item.replaced;
  f.width = r.width;
  f.height = r.height;
  f.paint_hint = r.label;
  f.intrinsic_size = std::pair{r.width, r.height};
  if (r.drawing.value != 0 || r.drawing.data) f.payload_a = r.drawing;
  f.image = r.image;
  f.image_missing = item.image_missing;
  f.inline_alt = item.inline_alt;
  f.inline_underline = item.underlined;
  f.replaced = 1;
}

LayoutBox replaced_fragment(const InlineItem& item, const LineContext& lc, const Line& line, float x,
                            const LayoutBox& block) {
  LayoutBox f;
  mark_fragment(f, item, block);
  const ReplacedContent& r = *item.replaced;
  float border_top;
  if (label_is_bottom_control(item)) {
    const float outer = r.height + item.edge[2] + item.edge[3] + item.margin[2] + item.margin[3];
    border_top = line.top + std::fmax(line.height - outer, 0.0f) + item.margin[2];
  } else if (std::string_view va = inline_style_value(item_style(item, lc.styles), css::PropertyId::kVerticalAlign); va == "top") {
    border_top = line.top + item.margin[2] + replaced_leading_above(lc, item);
  } else if (va == "bottom") {
    border_top = line.top + std::fmax(line.height - replaced_outer_height(lc, item), 0.0f) + item.margin[2] +
                 replaced_leading_above(lc, item);
  } else if (!replaced_on_baseline(lc, item)) {
    border_top = line.baseline - replaced_ascent(lc, item) + item.margin[2] + replaced_leading_above(lc, item);
  } else if (item.inline_alt) {
    border_top = line.baseline + text_shift(item_vertical_align(lc, item), line.largest) -
                 lc.measure.vertical_metrics(item.font_size, item.family).ascent - item.edge[2];
  } else {
    const float below_baseline = is_toggle_control(item) ? 0.0f : item.margin[3];
    border_top = line.baseline + text_shift(item_vertical_align(lc, item), line.largest) - below_baseline - item.edge[3] -
                 r.height - item.edge[2];
  }
  const css::ComputedStyle* s = item_style(item, lc.styles);
  const bool edged = item.edge[0] != 0 || item.edge[1] != 0 || item.edge[2] != 0 || item.edge[3] != 0;
  if (s && edged) {
    static constexpr std::string_view kNames[4] = {"top", "right", "bottom", "left"};
    for (int side = 0; side < 4; ++side) {
      std::optional<std::string_view> v = side_value(*s, "padding", kNames[side]);
      if (!v) v = s->get(css::PropertyId::kPadding);
      f.padding[side] = v ? std::fmax(eval_length(*v, item.font_size, 0).value_or(0.0f), 0.0f) : 0.0f;
      f.border[side] = border_side_width(s, kNames[side], item.font_size);
    }
  }
  f.x = x + item.margin[0] + item.edge[0];
  f.y = border_top + item.edge[2];
  carry_replaced_content(f, item);
  return f;
}

void place_atomic(const InlineItem& item, const LineContext& lc, const Line& line, float x,
                  std::vector<LayoutBox>& out) {
  // An atomic box sits on one line only: when this item alone holds it, it
  // moves into the line rather than copying its whole subtree, which made
  // nested inline-blocks cost the square of their depth.
  LayoutBox b = item.inline_box.use_count() == 1 ? std::move(*item.inline_box) : *item.inline_box;
  std::string_view va = item_vertical_align(lc, item);
  float target;
  if (va == "top") {
    target = line.top;
  } else if (va == "bottom") {
    target = line.top + std::fmax(line.height - item.box_height, 0.0f);
  } else if (va == "middle") {
    const float a = lc.measure.vertical_metrics(item.font_size, item.family).ascent;
    target = std::fmax(line.baseline - a * 0.25f - item.box_height * 0.5f, line.top);
  } else {
    target = line.baseline - item_ascent(lc, item);
  }
  const float left = b.x - b.padding[kLeft] - b.border[kLeft] - b.margin[kLeft];
  const float top = b.y - b.padding[kTop] - b.border[kTop] - b.margin[kTop];
  shift_box(b, x - left, target - top);
  if (item.owner) b.inline_containing_block = item.owner;
  // The opacity of the inline elements around it, as for their text.
  b.inline_fade = item.fade;
  out.push_back(std::move(b));
}

// The enclosing element's background and borders behind an item of a
// nested element (its backdrop), moved with the elements around it.
void push_backdrop(std::vector<LayoutBox>& out, const InlineItem& it, const LayoutBox& block,
                   const InlineFrame& frame, float x, float top, float width, const VerticalMetrics& vm, float font) {
  LayoutBox& back = out.emplace_back();
  mark_fragment(back, it, block);
  back.node = *it.backdrop;
  back.inline_fade = it.backdrop_fade;
  back.own_block_fragment = false;
  back.x = x;
  back.y = top;
  back.width = width;
  back.height = vm.ascent + vm.descent;
  back.font_size = font;
  frame_fragment(back, frame, 0);
  if (it.backdrop_shift_x != 0 || it.backdrop_shift_y != 0) shift_box(back, it.backdrop_shift_x, it.backdrop_shift_y);
}

// Whether an item of the line lies in the element `holder`: its own or one
// nested in it (whose backdrop that element is).
bool lies_in(const InlineItem& item, NodeId holder) { return item.node == holder || item.backdrop == holder; }

// The spaces beside an atomic or replaced item that its backdrop covers
// too: the one before it after content of the same element, and the one
// after it before the element's text goes on (text fragments take the
// space after them only before more text).
struct BackdropSpan {
  float lead = 0;
  float trail = 0;
};

BackdropSpan backdrop_span(const std::vector<InlineItem>& items, const std::vector<size_t>& line,
                           const std::vector<float>& spaces, size_t k, float extra) {
  BackdropSpan span;
  const NodeId holder = *items[line[k]].backdrop;
  if (k > 0 && spaces[k] > 0 && lies_in(items[line[k - 1]], holder)) span.lead = spaces[k] + extra;
  if (k + 1 < line.size() && spaces[k + 1] > 0) {
    const InlineItem& next = items[line[k + 1]];
    if (next.is_text() && next.is_content() && lies_in(next, holder)) span.trail = spaces[k + 1] + extra;
  }
  return span;
}

// `continued`: the line goes on from content before it, so even its first
// item's space counts.
bool space_counts(const std::vector<InlineItem>& items, const std::vector<size_t>& line, size_t k, bool continued) {
  if (items[line[k]].tight) return false;
  if (continued) return true;
  for (size_t j = 0; j < k; ++j)
    if (items[line[j]].is_content()) return true;
  return false;
}

Placement place_lines(const LineContext& lc, const std::vector<Line>& lines, const std::vector<FloatExclusion>& floats,
                      const InlineSetup& setup, float content_x, const LayoutBox& block) {
  Placement out;
  const std::vector<InlineItem>& items = lc.items;
  out.fragments.reserve(items.size());
  out.line_fragments.reserve(lines.size());
  std::vector<float> spaces;  // one line's at a time
  FrameLookup frames(lc.styles);
  for (size_t n = 0; n < lines.size(); ++n) {
    const Line& line = lines[n];
    float ls = 0;
    const float q = available_at(floats, setup.line_width, line.top + line.height * 0.5f, &ls);
    float x = content_x + ls;
    spaces.assign(line.items.size(), 0.0f);
    float used = 0;
    size_t gaps = 0;
    for (size_t k = 0; k < line.items.size(); ++k) {
      const InlineItem& it = items[line.items[k]];
      if (space_counts(items, line.items, k, n == 0 && setup.continued)) {
        spaces[k] = lc.gaps[line.items[k]];
        ++gaps;
      }
      used += spaces[k] + it.width;
    }
    float extra = 0;
    if (setup.align == "justify" && n + 1 < lines.size() && gaps > 0)
      extra = std::fmax((q - used) / static_cast<float>(gaps), 0.0f);
    else if (setup.align == "right")
      x += std::fmax(q - used, 0.0f);
    else if (setup.align == "center")
      x += std::fmax((q - used) * 0.5f, 0.0f);
    if (n == 0) x += setup.indent;
    out.last_left = x;
    const size_t first = out.fragments.size();
    for (size_t k = 0; k < line.items.size(); ++k) {
      const InlineItem& it = items[line.items[k]];
      if (spaces[k] > 0 || space_counts(items, line.items, k, n == 0 && setup.continued)) x += spaces[k] + extra;
      const size_t item_first = out.fragments.size();
      bool backed = false;
      if (it.is_content() && !it.is_text() && it.backdrop) {
        const BackdropSpan span = backdrop_span(items, line.items, spaces, k, extra);
        const VerticalMetrics bm = lc.measure.vertical_metrics(it.backdrop_font_size, it.backdrop_family);
        push_backdrop(out.fragments, it, block, frames.of(*it.backdrop, it.backdrop_font_size), x - span.lead,
                      line.baseline - bm.ascent, span.lead + it.width + span.trail, bm, it.backdrop_font_size);
        backed = true;
      }
      if (it.inline_box && !it.replaced) {
        place_atomic(it, lc, line, x, out.fragments);
      } else if (it.replaced) {
        out.fragments.push_back(replaced_fragment(it, lc, line, x, block));
      } else {
        // The space after a word belongs to its element's fragment, and to
        // the backdrop's when the text goes on inside that element.
        float trailing = 0, back_trailing = 0;
        if (k + 1 < line.items.size()) {
          const InlineItem& next = items[line.items[k + 1]];
          if (!next.tight && it.is_content() && !next.text.empty()) {
            const float gap = lc.gaps[line.items[k + 1]];
            if (it.node && (next.node == it.node || next.backdrop == it.node)) trailing = gap;
            if (it.backdrop && (next.node == it.backdrop || next.backdrop == it.backdrop)) back_trailing = gap;
          }
        }
        const VerticalMetrics vm = lc.measure.vertical_metrics(it.font_size, it.family);
        const float top = text_item_top(lc, it, line, vm);
        if (it.backdrop && it.is_content()) {
          push_backdrop(out.fragments, it, block, frames.of(*it.backdrop, it.font_size), x, top,
                        it.width + back_trailing, vm, it.font_size);
          backed = true;
        }
        // Built in place: a word's fragment is the most numerous box of a page.
        LayoutBox& f = out.fragments.emplace_back();
        mark_fragment(f, it, block);
        f.x = x;
        f.y = top;
        f.width = it.width + trailing;
        f.height = vm.ascent + vm.descent;
        f.text = it.text;
        f.font_size = it.font_size;
        f.inline_underline = it.underlined;
        if (it.node && !f.own_block_fragment) frame_fragment(f, frames.of(*it.node, it.font_size), it.edge_side);
      }
      if (it.shift_x != 0 || it.shift_y != 0) {
        // A backdrop fragment made just now moved by its own offset.
        const size_t own = backed ? item_first + 1 : item_first;
        for (size_t i = own; i < out.fragments.size(); ++i) shift_box(out.fragments[i], it.shift_x, it.shift_y);
      }
      x += it.width;
    }
    out.last_right = x;
    out.line_fragments.emplace_back(first, out.fragments.size());
  }
  return out;
}

// Column balancing (CSS Multi-column 1 §7.1, simplified): lines dealt into
// columns of about equal height.
float balance_columns(std::vector<Line>& lines, Placement& placed, const InlineSetup& setup) {
  float total = 0;
  for (const Line& l : lines) total += l.height;
  const float target = total / static_cast<float>(setup.columns);
  const float top0 = lines.front().top;
  const float step = setup.line_width + setup.gap;
  std::uint64_t c = 0;
  float h = 0, hmax = 0;
  for (size_t n = 0; n < lines.size(); ++n) {
    if (h > 0 && h + lines[n].height > target && c + 1 < setup.columns) {
      ++c;
      h = 0;
    }
    const auto [first, end] = placed.line_fragments[n];
    for (size_t f = first; f < end; ++f)
      shift_box(placed.fragments[f], static_cast<float>(c) * step, top0 + h - lines[n].top);
    h += lines[n].height;
    hmax = std::fmax(hmax, h);
  }
  return top0 + hmax;
}

}  // namespace

float line_height(const css::ComputedStyle* style, float size, const TextMeasure& measure,
                  std::optional<FontFamily> family, bool control) {
  std::string_view v = inline_style_value(style, css::PropertyId::kLineHeight);
  if (!v.empty() && v != "unset" && v != "normal" && v != "inherit" && v != "initial") {
    if (auto n = plain_number(v)) return size * static_cast<float>(*n);
    if (auto l = eval_length(v, size, size)) return *l;
  }
  if (family) {
    const FontMetrics fm = measure.font_metrics(size, *family);
    if (control) {
      const float sum = fm.ascender + fm.descender + fm.line_gap;
      if (sum > 0) return sum;
    } else {
      const float sum = std::round(fm.ascender) + std::round(fm.descender) + std::round(fm.line_gap);
      if (sum > 0) return sum;
    }
  }
  return size * 1.2f;
}

namespace {

thread_local std::optional<OpenLine> open_line;
thread_local std::optional<LineContinuation> offered_continuation;
thread_local std::optional<float> joined_line_drop;
thread_local std::optional<float> offered_glue;

OpenLine::Align open_line_align(std::string_view align) {
  if (align == "right") return OpenLine::Align::Right;
  if (align == "center") return OpenLine::Align::Center;
  return OpenLine::Align::Left;
}

// A first line going on in the last line of the content before a float is
// the rest of that one line box (CSS 2.2 §9.4.2, §9.5): its baseline lies
// as low as either part's, and it reaches as far below it as either part.
// Returns how far the part before must move down to share the baseline.
float join_continued_line(Line& line, const LineContinuation& before) {
  const float above = max_nan_safe(line.baseline - line.top, before.baseline - line.top);
  const float below_before = before.resume_top - before.baseline;
  const float own_drop = line.top + above - line.baseline;
  if (own_drop > 0) line.baseline += own_drop;
  line.height = max_nan_safe(line.height + std::fmax(own_drop, 0.0f), above + below_before);
  return std::fmax(line.baseline - before.baseline, 0.0f);
}

// The last line, for a float that follows the content (CSS 2.2 §9.5.1).
std::optional<OpenLine> last_open_line(const std::vector<InlineItem>& items, const std::vector<Line>& lines,
                                       const Placement& placed, const InlineSetup& setup, float last_space_width,
                                       bool ends_with_space) {
  if (lines.empty() || lines.back().items.empty() || placed.line_fragments.size() != lines.size()) return std::nullopt;
  if (items[lines.back().items.back()].break_after) return std::nullopt;
  OpenLine line;
  line.top = lines.back().top;
  line.bottom = lines.back().top + lines.back().height;
  line.baseline = lines.back().baseline;
  line.space_width = last_space_width;
  line.ends_with_space = ends_with_space;
  line.occupied = placed.last_right - placed.last_left + (lines.size() == 1 ? setup.indent : 0.0f);
  line.align = open_line_align(setup.align);
  line.first_fragment = placed.line_fragments.back().first;
  line.end_fragment = placed.line_fragments.back().second;
  return line;
}

}  // namespace

std::optional<OpenLine> take_open_line() { return std::exchange(open_line, std::nullopt); }

void offer_line_continuation(const LineContinuation& continuation) { offered_continuation = continuation; }

std::optional<LineContinuation> take_line_continuation() { return std::exchange(offered_continuation, std::nullopt); }

std::optional<float> take_joined_line_drop() { return std::exchange(joined_line_drop, std::nullopt); }

void offer_trailing_glue(float width) { offered_glue = width; }

std::optional<float> take_trailing_glue() { return std::exchange(offered_glue, std::nullopt); }

std::optional<float> glued_leading_run(const LayoutBox& box, float font_size, const StyleTable& styles,
                                       const TextMeasure& measure) {
  // Before its first layout the box holds its children; after one, its
  // fragments, the children waiting aside.
  const std::vector<LayoutBox>& children = box.extra_children ? *box.extra_children : box.children;
  const std::optional<NodeId> style_node = box.node ? box.node.as_optional() : box.style_node.as_optional();
  std::vector<InlineItem> items;
  bool pending = false;
  std::optional<SpaceRun> pending_run;
  {
    const MeasureOnlyScope widths_only;
    for (const LayoutBox& child : children)
      collect_words(child, style_node, font_size, styles, measure, items, pending, child.kind != BoxKind::Inline,
                    &pending_run);
  }
  // Up to its first word the content is glued to what stands before it.
  for (const InlineItem& item : items) {
    if (!item.tight || item.break_before) return std::nullopt;
    if (item.is_content()) {
      resolve_tab_stops(items);
      return unbreakable_run_widths(items, wrap_opportunities(items, styles), measure).front();
    }
  }
  return std::nullopt;
}

float layout_inline_content(BlockContext& ctx) {
  open_line.reset();
  joined_line_drop.reset();
  const std::optional<float> glue = take_trailing_glue();
  LayoutBox& box = ctx.box;
  const StyleTable& styles = ctx.styles;
  if (box.extra_children) {
    box.children = std::move(*box.extra_children);
    box.extra_children.reset();
  }
  // Absolutely positioned children take no room in the lines (CSS 2.2
  // §9.3.1). Those with an offset are placed against their containing block;
  // those without one sit at their static position, where a block-level box
  // would start: below the line holding the content before it (§10.3.7,
  // §10.6.4). Each of those remembers the in-flow children before it.
  std::vector<LayoutBox> positioned;
  std::vector<LayoutBox> static_positioned;
  std::vector<size_t> kept_before;
  auto out_of_flow = [&](const LayoutBox& child) {
    std::string_view p = inline_style_value(style_of(styles, child), css::PropertyId::kPosition);
    return p == "fixed" || p == "absolute";
  };
  if (box.kind != BoxKind::Anonymous && std::any_of(box.children.begin(), box.children.end(), out_of_flow)) {
    std::vector<LayoutBox> kept;
    kept.reserve(box.children.size());
    for (LayoutBox& child : box.children) {
      if (!out_of_flow(child)) {
        kept.push_back(std::move(child));
      } else if (has_offset(style_of(styles, child))) {
        positioned.push_back(std::move(child));
      } else {
        kept_before.push_back(kept.size());
        static_positioned.push_back(std::move(child));
      }
    }
    box.children = std::move(kept);
  }
  const float top = box.y;
  const float content_x = box.x;
  const css::ComputedStyle* line_style = ctx.style;
  if (!line_style && box.style_node) line_style = node_style(styles, *box.style_node);
  InlineSetup setup = read_setup(ctx.style, line_style, box.width, ctx.font_size);
  // An inside list marker starts the first line: the item's own, or the
  // one its block flow handed to its first anonymous block.
  if (const float marker = inside_marker_width(box, ctx.style, styles, ctx.font_size, ctx.measure); marker > 0) {
    setup.indent += marker;
    mark_inside_marker(box, InsideMarker::FirstLine);
  }
  setup.indent += take_first_line_marker();
  std::optional<LineContinuation> continuation = take_line_continuation();

  ReusedInlineItems reused;
  std::vector<InlineItem>& items = reused.items;
  float last_space_width = 0;
  bool ends_with_space = false;
  bool ends_open = false;  // no collapsible space after the content's last item
  std::vector<size_t> marks;  // per static_positioned child: the items before it
  {
    const std::optional<float> saved = exchange_inline_percent_base(setup.line_width);
    const std::optional<NodeId> style_node = box.node ? box.node.as_optional() : box.style_node.as_optional();
    bool pending = false;
    std::optional<SpaceRun> pending_run;
    const ConsumingCollectScope consume(ctx.owns_subtree);
    size_t next_static = 0;
    for (size_t i = 0; i < box.children.size(); ++i) {
      for (; next_static < kept_before.size() && kept_before[next_static] == i; ++next_static)
        marks.push_back(items.size());
      // An inline element among the children is content of this box, not
      // its container: its underline, opacity and background reach the
      // inline elements nested in it (CSS Text Decoration 3 §2.1).
      const LayoutBox& child = box.children[i];
      collect_words(child, style_node, ctx.font_size, styles, ctx.measure, items, pending,
                    child.kind != BoxKind::Inline, &pending_run);
    }
    for (; next_static < kept_before.size(); ++next_static) marks.push_back(items.size());
    resolve_tab_stops(items);
    exchange_inline_percent_base(saved);
    // The space of the content's last word, and whether a collapsible space
    // ends the content: content going on in its last line after a float
    // starts a space on, unless it opens with a space of its own.
    if (!items.empty() && items.back().is_content()) {
      const InlineItem& last = items.back();
      last_space_width = memo_space_width(ctx.measure, last.font_size, last.family) + last.word_spacing;
      ends_with_space = pending;
    }
    ends_open = !pending;
  }
  items = split_long_words(std::move(items), setup.line_width, styles, ctx.measure, marks);
  if (continuation) {
    // The space the content before ended with stands between the two.
    if (!items.empty() && items.front().tight) continuation->indent += continuation->space_before;
    setup.indent += continuation->indent;
  }

  std::vector<FloatExclusion> floats(ctx.inherited_floats.begin(), ctx.inherited_floats.end());
  std::vector<LayoutBox> float_boxes;
  float lowest_float = -std::numeric_limits<float>::infinity();
  const bool had_items = !items.empty();
  auto is_floated = [](const InlineItem& it) { return it.replaced && it.float_side <= 1; };
  if (std::any_of(items.begin(), items.end(), is_floated)) {
    std::vector<InlineItem> kept;
    kept.reserve(items.size());
    float left = content_x, right = content_x + setup.line_width;
    size_t next_mark = 0;
    for (size_t i = 0; i < items.size(); ++i) {
      carry_item_marks(marks, next_mark, i, kept.size());
      InlineItem& it = items[i];
      if (!is_floated(it)) {
        kept.push_back(std::move(it));
        continue;
      }
      const float w = it.replaced->width, h = it.replaced->height;
      float fx;
      float offset;
      if (it.float_side == 0) {
        fx = left;
        offset = left - content_x;
        left += w;
      } else {
        offset = content_x + setup.line_width - right;
        right -= w;
        fx = right;
      }
      floats.push_back(FloatExclusion{top, top + h, w, it.float_side, offset});
      LayoutBox f;
      f.kind = BoxKind::Inline;
      f.node = it.node;
      f.x = fx;
      f.y = top;
      carry_replaced_content(f, it);
      float_boxes.push_back(std::move(f));
      lowest_float = std::fmax(lowest_float, top + h);
    }
    carry_item_marks(marks, next_mark, items.size(), kept.size());
    items = std::move(kept);
  }
  if (!had_items && positioned.empty() && static_positioned.empty()) return top;

  const bool control = box.paint_hint && (*box.paint_hint == "\x01" "cal" || *box.paint_hint == "\x01" "clk");
  LineReadMemo memo;
  const std::vector<float> gaps = spaces_before_items(items, ctx.measure);
  std::optional<FontFamily> strut_family;
  if (line_style) strut_family = resolve_face_regular(line_style->get(css::PropertyId::kFontFamily).value_or("")).family;
  const LineContext lc{items,     gaps, styles, ctx.measure, ctx.style, line_style, ctx.font_size, control,
                       memo, strut_family};

  // Glue holds only a last word that no space or break ends.
  const float trailing_glue =
      glue && ends_open && !items.empty() && !items.back().break_after ? *glue : 0.0f;
  std::vector<Line> lines = break_lines(items, gaps, floats, setup.line_width, setup.indent, top, ctx.font_size,
                                        styles, continuation, trailing_glue);
  // Where the first line gave the continuation up it starts below, afresh.
  if (continuation && !lines.empty() && lines.front().min_top < continuation->resume_top) setup.continued = true;
  if (continuation && !setup.continued) setup.indent -= continuation->indent;
  float cursor = top;
  std::optional<float> drop;
  for (Line& line : lines) {
    line.top = std::fmax(cursor, line.min_top);
    measure_line(lc, line);
    if (!drop && continuation && setup.continued) drop = join_continued_line(line, *continuation);
    cursor = line.top + line.height;
  }
  Placement placed = place_lines(lc, lines, floats, setup, content_x, box);
  std::optional<OpenLine> last_line;
  if (setup.columns >= 2 && floats.empty() && !lines.empty())
    cursor = balance_columns(lines, placed, setup);
  else
    last_line = last_open_line(items, lines, placed, setup, last_space_width, ends_with_space);
  cursor = std::fmax(std::fmax(cursor, lowest_float), top);

  for (LayoutBox& f : float_boxes) placed.fragments.push_back(std::move(f));
  float_boxes.clear();
  if (auto clamped = apply_ellipsis_and_clamp(placed.fragments, box, ctx.style, ctx.font_size, ctx.measure)) {
    cursor = *clamped;
    last_line.reset();
  }

  if (!lines.empty()) {
    const float border_top = box.y - box.padding[kTop] - box.border[kTop];
    const float bl = box.tag && *box.tag == "textarea" ? lines.front().baseline : lines.back().baseline;
    box.baseline = bl - border_top;
    box.first_baseline = lines.front().baseline - border_top;
  } else {
    box.baseline.reset();
    box.first_baseline.reset();
  }
  if (!lines.empty()) {
    InlineExtents extents = collect_inline_extents(placed.fragments);
    if (!extents.empty()) store_inline_extents(extents);
  }
  // The generated children keep their positioned ones for the next pass
  // (those at a static position back in their place in the flow); the
  // laid-out copies follow the fragments.
  std::vector<LayoutBox> laid_out_positioned = positioned;
  std::vector<LayoutBox> laid_out_static = static_positioned;
  for (size_t i = static_positioned.size(); i-- > 0;)
    box.children.insert(box.children.begin() + static_cast<std::ptrdiff_t>(kept_before[i]),
                        std::move(static_positioned[i]));
  for (LayoutBox& p : positioned) box.children.push_back(std::move(p));
  box.extra_children = std::move(box.children);
  box.children = std::move(placed.fragments);
  if (!laid_out_static.empty()) {
    const ContainingBlockScope fallback_scope(box, nullptr, std::nullopt);
    const ContainingBlockScope& scope = ctx.containing_blocks ? *ctx.containing_blocks : fallback_scope;
    // Without offsets nothing waits for this block's height.
    DeferredPositions unused;
    size_t line = 0;
    for (size_t i = 0; i < laid_out_static.size(); ++i) {
      LayoutBox& child = laid_out_static[i];
      const PositionedParent parent{box, ctx.font_size, ctx.sizes.height, scope,
                                    static_line_bottom(lines, line, marks[i], top, cursor)};
      layout_positioned_in_flow(child, box.children.size(), style_of(styles, child), parent, styles, ctx.measure,
                                unused);
      box.children.push_back(std::move(child));
    }
  }
  if (!laid_out_positioned.empty()) {
    // A first content height, so that the positioned children can take the
    // block as their containing block; the end of the block settles it.
    float h = ctx.sizes.height ? *ctx.sizes.height : std::fmax(cursor - top, 0.0f);
    if (ctx.sizes.max_height) h = min_ignoring_nan(h, *ctx.sizes.max_height);
    if (ctx.sizes.min_height) h = max_ignoring_nan(h, *ctx.sizes.min_height);
    box.height = h;
    layout_positioned_children(box, std::move(laid_out_positioned), ctx.font_size, styles, ctx.measure);
  }
  open_line = last_line;
  joined_line_drop = drop;
  return cursor;
}

}  // namespace layout
