// Inline item collection: one walk over a box subtree in document order
// (CSS 2.2 §9.2.2 inline-level boxes, CSS Text 3 §4 white space collapsing
// already applied by box generation).
#include "layout/inline_items.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>

#include "block/style_lookup.h"
#include "css/rule_index.h"
#include "base/ascii.h"
#include "base/unicode.h"
#include "base/utf8.h"
#include "block/replaced_content.h"
#include "block/used_sizes.h"
#include "css/computed_style.h"
#include "css/length.h"
#include "layout/block_layout.h"
#include "layout/driver.h"
#include "layout/font_faces.h"
#include "layout/layout_state.h"
#include "layout/length.h"
#include "inline/owned_layout.h"
#include "inline/style_texts_memo.h"
#include "inline/vertical_align.h"
#include "inline/width_memo.h"
#include "lib/box_prefetch.h"
#include "lib/layout_switches.h"
#include "lib/same_text.h"

namespace layout {

namespace {

thread_local bool measure_only_items = false;
// An atomic inline box measured in place as the block it formats inside,
// instead of through a block copy of its subtree.
thread_local const LayoutBox* measured_as_block = nullptr;

BoxKind walked_kind(const LayoutBox& box) { return &box == measured_as_block ? BoxKind::Block : box.kind; }

bool is_nbsp(char32_t c) { return c == 0xA0 || c == 0x2007 || c == 0x202F; }

bool starts_with_nbsp(std::string_view text) {
  // An ASCII byte always stands for itself, and none is a no-break space.
  if (text.empty() || static_cast<unsigned char>(text.front()) < 0x80) return false;
  size_t pos = 0;
  return is_nbsp(base::utf8_next(text, pos));
}

bool ends_with_nbsp(std::string_view text) {
  // An ASCII byte always stands for itself, never inside a longer sequence.
  if (text.empty() || static_cast<unsigned char>(text.back()) < 0x80) return false;
  char32_t last = 0;
  size_t pos = 0;
  while (pos < text.size()) last = base::utf8_next(text, pos);
  return is_nbsp(last);
}

size_t scalar_count(std::string_view text) {
  size_t n = 0, pos = 0;
  while (pos < text.size()) {
    base::utf8_next(text, pos);
    ++n;
  }
  return n;
}

std::string_view trimmed_value(const css::ComputedStyle* style, css::PropertyId name) {
  if (!style) return {};
  auto v = style->get(name);
  return v ? base::trim_white_space(*v) : std::string_view{};
}

bool is_auto_value(const css::ComputedStyle* style, css::PropertyId name) {
  std::string_view v = trimmed_value(style, name);
  return v.empty() || v == "auto";
}

bool is_out_of_flow_item(const css::ComputedStyle* style) {
  std::string_view p = trimmed_value(style, css::PropertyId::kPosition);
  return same_text(p, "absolute") || same_text(p, "fixed");
}

bool overflow_value_not_visible(std::string_view v) { return !v.empty() && v != "visible"; }

struct TextStyle {
  bool bold = false;
  FontFamily family;
  float letter_spacing = 0;
  float word_spacing = 0;
  std::optional<std::string_view> transform;
  // The transform changes no letter ("none", absent or unknown).
  bool keeps_case = true;
  bool kerning = true;
  bool ligatures = true;
  // "tab-size" as a number of spaces, or a length in px when `tab_px`.
  float tab_size = 8;
  bool tab_px = false;
};

// The last few faces chosen while one style index is open: the text runs of a
// page name a handful of font families.
struct FaceMemo {
  struct Entry {
    std::uint64_t scope = 0;
    std::string families;
    std::uint16_t weight = 0;
    bool italic = false;
    FontFamily family;
  };
  Entry entries[4];
  unsigned next = 0;
};

thread_local FaceMemo face_memo;

FontFamily text_face_family(std::string_view families, std::uint16_t weight, bool italic) {
  const StyleIndexScope* index = active_style_index();
  // The font trace writes a line per choice: it gets every one.
  if (!index || font_debug_enabled()) return resolve_face(families, weight, italic).family;
  for (const FaceMemo::Entry& e : face_memo.entries)
    if (e.scope == index->id() && e.weight == weight && e.italic == italic && e.families == families) return e.family;
  FaceMemo::Entry& slot = face_memo.entries[face_memo.next++ % 4];
  slot.scope = index->id();
  slot.families.assign(families);
  slot.weight = weight;
  slot.italic = italic;
  slot.family = resolve_face(families, weight, italic).family;
  return slot.family;
}

TextStyle read_text_style(const css::ComputedStyle* style, float font) {
  TextStyle t;
  std::uint16_t weight = 400;
  bool italic = false;
  std::string_view families = "sans-serif";
  if (style) {
    if (auto w = style->get(css::PropertyId::kFontWeight)) weight = font_weight(*w);
    if (auto s = style->get(css::PropertyId::kFontStyle)) italic = font_style_italic(*s);
    if (auto f = style->get(css::PropertyId::kFontFamily)) families = *f;
    if (auto ls = style->get(css::PropertyId::kLetterSpacing)) t.letter_spacing = dimension_px(*ls, font).value_or(0.0f);
    if (auto ws = style->get(css::PropertyId::kWordSpacing))
      if (base::trim_white_space(*ws) != "normal") t.word_spacing = dimension_px(*ws, font).value_or(0.0f);
    if (auto tab = style->get(css::PropertyId::kTabSize)) {
      const std::string_view v = base::trim_white_space(*tab);
      if (const auto px = dimension_px(v, font); px && v.find_first_not_of("0123456789.") != std::string_view::npos) {
        t.tab_size = std::max(0.0f, *px);
        t.tab_px = true;
      } else if (const auto n = dimension_px(std::string(v) + "px", font)) {
        t.tab_size = std::max(0.0f, *n);
      }
    }
    t.transform = style->get(css::PropertyId::kTextTransform);
    if (t.transform) {
      const std::string_view v = base::trim_white_space(*t.transform);
      t.keeps_case = v != "uppercase" && v != "lowercase" && v != "capitalize";
    }
  }
  if (style) {
    t.kerning = kerning_enabled(style->get(css::PropertyId::kFontKerning), style->get(css::PropertyId::kFontFeatureSettings));
    t.ligatures = ligatures_enabled(style->get(css::PropertyId::kFontVariantLigatures),
                                    style->get(css::PropertyId::kFontFeatureSettings), t.letter_spacing);
  }
  t.bold = weight >= 600;
  t.family = text_face_family(families, weight, italic);
  return t;
}

// The properties read_text_style reads.
constexpr std::array kTextStyleInputs = {
    css::PropertyId::kFontWeight,    css::PropertyId::kFontStyle,   css::PropertyId::kFontFamily,
    css::PropertyId::kLetterSpacing, css::PropertyId::kWordSpacing, css::PropertyId::kTabSize,
    css::PropertyId::kTextTransform, css::PropertyId::kFontKerning, css::PropertyId::kFontFeatureSettings,
    css::PropertyId::kFontVariantLigatures};

// The last few text styles read while one style index is open: the runs of
// a paragraph alternate between a handful of elements, and the inline
// elements of one kind in every paragraph share their texts.
thread_local StyleTextsMemo<kTextStyleInputs.size(), TextStyle> text_style_memo(kTextStyleInputs);

TextStyle text_style_of(const css::ComputedStyle* style, float font) {
  const StyleIndexScope* index = active_style_index();
  // The font trace writes a line per face choice: it gets every one.
  if (!index || !style || font_debug_enabled()) return read_text_style(style, font);
  return text_style_memo.get(index->id(), *style, font, [&] { return read_text_style(style, font); });
}

struct WalkContext {
  const css::StyleTable& styles;
  const TextMeasure& measure;
  std::vector<InlineItem>& out;
  bool& pending;
  // The run whose trailing space is pending, when a text run ended with it.
  std::optional<SpaceRun>& pending_run;
  // The nearest inline element being walked that paints a background.
  std::optional<NodeId>& backdrop;
};

// Whether an inline element paints a background behind its text.
bool paints_background(const css::ComputedStyle* style) {
  if (!style) return false;
  auto color = style->get(css::PropertyId::kBackgroundColor);
  if (color) {
    std::string_view c = base::trim_white_space(*color);
    if (!c.empty() && !base::equals_ignore_ascii_case(c, "transparent") && c != "rgba(0, 0, 0, 0)" &&
        c != "rgba(0,0,0,0)" && c != "#0000" && c != "#00000000")
      return true;
  }
  auto image = style->get(css::PropertyId::kBackgroundImage);
  return image && !base::trim_white_space(*image).empty() && base::trim_white_space(*image) != "none";
}

// Whether an inline element paints a background or a border around its
// text.
bool paints_decoration(const css::ComputedStyle* style, float font) {
  if (!style) return false;
  for (const Side side : {kTop, kRight, kBottom, kLeft})
    if (border_side_width(style, side, font) > 0) return true;
  return paints_background(style);
}

// CSS 2.2 §14.2, §8.5: an inline element's background and borders lie
// behind all of its content, the atomic inlines and images in it as well as
// its text. Such an item of a nested element takes the nearest enclosing one
// that paints them as its backdrop, in that element's font.
void take_backdrop(const WalkContext& ctx, InlineItem& item, float font) {
  if (!ctx.backdrop || ctx.backdrop == item.node || item.float_side != 2) return;
  const css::ComputedStyle* style = node_style(ctx.styles, *ctx.backdrop);
  if (!style) return;
  item.backdrop = ctx.backdrop;
  item.backdrop_font_size = font_size_px(*style, font);
  item.backdrop_family = text_style_of(style, item.backdrop_font_size).family;
}

// An element's opacity as a plain number clamped to [0, 1], 1 otherwise (the
// painter reads it the same way for the element's own fragments).
float element_opacity(const css::ComputedStyle* style) {
  if (!style) return 1;
  auto value = style->get(css::PropertyId::kOpacity);
  if (!value) return 1;
  const std::optional<float> number = css::parse_number(base::trim_white_space(*value));
  if (!number || std::isnan(*number)) return 1;
  return std::clamp(*number, 0.0f, 1.0f);
}

// CSS Color 4 §4 "opacity": an element's opacity applies to all of its
// content as a group. Line layout flattens nested inline elements into
// sibling fragments, so the opacity of an inline element goes onto the items
// of the elements inside it; its own items take it from its style when
// painted. A backdrop (the background of an enclosing inline element drawn
// behind an item) fades only when its element is inside this one.
void fade_nested_items(std::vector<InlineItem>& items, size_t first, NodeId element,
                       const std::optional<NodeId>& outer_backdrop, float opacity) {
  for (size_t i = first; i < items.size(); ++i) {
    InlineItem& item = items[i];
    if (item.node != element) item.fade *= opacity;
    if (item.backdrop && *item.backdrop != element && item.backdrop != outer_backdrop) item.backdrop_fade *= opacity;
  }
}

// CSS 2.2 §9.4.3: a relatively positioned inline-level box moves, with its
// content, once the lines are laid out. Its items carry the offset; a
// backdrop moves with it unless its element encloses this one.
void offset_nested_items(std::vector<InlineItem>& items, size_t first, const std::optional<NodeId>& outer_backdrop,
                         std::pair<float, float> offset) {
  for (size_t i = first; i < items.size(); ++i) {
    InlineItem& item = items[i];
    item.shift_x += offset.first;
    item.shift_y += offset.second;
    if (item.backdrop && item.backdrop != outer_backdrop) {
      item.backdrop_shift_x += offset.first;
      item.backdrop_shift_y += offset.second;
    }
  }
}

// CSS 2.2 §10.8.1: a "sub" or "super" inline element moves its whole
// content; the text of the elements inside it counts the move, its own
// text takes it from its style. The element's inline box (its font's
// ascent and descent) moves along; the innermost one's font is kept.
void lift_nested_items(std::vector<InlineItem>& items, size_t first, NodeId element, std::string_view va, float font,
                       FontFamily family) {
  for (size_t i = first; i < items.size(); ++i) {
    InlineItem& item = items[i];
    if (item.node == element || !item.is_text()) continue;
    std::uint8_t& count = va == "super" ? item.enclosing_super : item.enclosing_sub;
    if (count < std::numeric_limits<std::uint8_t>::max()) ++count;
    if (item.lift_font_size == 0) {
      item.lift_font_size = font;
      item.lift_family = family;
    }
  }
}

// CSS Text Decoration 3 §2.1: an inline element's underline is drawn across
// its in-flow text, nested inline elements' included, but not across atomic
// inlines (inline-blocks, images) inside it; a failed image shown as its text
// is that text.
bool underlines(const css::ComputedStyle* style) {
  if (!style) return false;
  auto lines = style->get(css::PropertyId::kTextDecoration);
  if (!lines) lines = style->get(css::PropertyId::kTextDecorationLine);
  return lines && lines->find("underline") != std::string_view::npos;
}

void underline_nested_items(std::vector<InlineItem>& items, size_t first) {
  for (size_t i = first; i < items.size(); ++i) {
    InlineItem& item = items[i];
    if (item.inline_box || item.measured_atomic || (item.replaced && !item.inline_alt)) continue;
    item.underlined = true;
  }
}

// Settles the pending space on an item: a non-tight item follows it, and a
// space left by an earlier text run keeps that run's font.
void take_pending_space(const WalkContext& ctx, InlineItem& item) {
  if (!item.tight) item.space_run = ctx.pending_run;
  ctx.pending = false;
  ctx.pending_run.reset();
}

// Fills a new item in place at the end of `out`: a word's item is the most
// numerous one, and building it where it stays saves a move per word.
InlineItem& text_item(std::vector<InlineItem>& out, const TextStyle& ts, std::optional<NodeId> node,
                      const LayoutBox& box, float font, std::string text, const TextMeasure& measure) {
  InlineItem& item = out.emplace_back();
  item.node = node;
  item.owner = box.inline_containing_block.as_optional();
  item.family = ts.family;
  item.word_spacing = ts.word_spacing;
  item.font_size = font;
  item.kerning = ts.kerning;
  const float spacing = ts.letter_spacing == 0 ? 0.0f : static_cast<float>(scalar_count(text)) * ts.letter_spacing;
  item.width = (!ts.ligatures ? measure.measure_unligated(text, font, ts.bold, ts.family, ts.kerning)
                : ts.kerning ? measure.measure(text, font, ts.bold, ts.family)
                             : measure.measure_unkerned(text, font, ts.bold, ts.family)) +
               spacing;
  item.text = std::move(text);
  return item;
}

// The distance between tab stops: "tab-size" spaces of the run's font, each
// with its letter and word spacing (CSS Text 3 §4.2), or its length.
float tab_interval(const WalkContext& ctx, const TextStyle& ts, float font) {
  if (ts.tab_px) return ts.tab_size;
  return ts.tab_size * (ctx.measure.space_width(font, ts.family) + ts.letter_spacing + ts.word_spacing);
}

// Whether the text ends in a preserved space or tab its element may wrap
// after (pre-wrap, break-spaces, pre-line; CSS Text 3 §5.1).
bool ends_in_wrapping_space(const InlineItem& item, const css::StyleTable& styles) {
  if (item.tab_interval <= 0 && (item.text.empty() || item.text.back() != ' ')) return false;
  const std::string_view mode = item.node ? trimmed_value(node_style(styles, *item.node), css::PropertyId::kWhiteSpace)
                                          : std::string_view{};
  return mode == "pre-wrap" || mode == "break-spaces" || mode == "pre-line";
}

// CSS Text 3 §5.1: a line wraps only at a soft wrap opportunity, and the
// start of a preserved text is one only when what ends before it makes
// one: a collapsible space of an earlier run, a preserved space of a run
// that wraps, an atomic inline or a <br>. Letters running on from the
// element before (`<pre>Have <b>in</b> mind`, `cc<b>cc</b>`) join it. Just
// after a preserved line feed the line has only begun: wrapping there would
// leave it empty, so a long line of a listing overflows on its own line.
// Edge spacers are passed over, a few at most.
bool wraps_before_preserved_text(const WalkContext& ctx) {
  if (ctx.pending) return true;
  constexpr size_t kLooked = 8;
  const size_t stop = ctx.out.size() > kLooked ? ctx.out.size() - kLooked : 0;
  for (size_t k = ctx.out.size(); k-- > stop;) {
    const InlineItem& prev = ctx.out[k];
    if (prev.break_after || prev.replaced || prev.inline_box || prev.measured_atomic) return true;
    if (prev.tab_interval > 0 || !prev.text.empty()) return ends_in_wrapping_space(prev, ctx.styles);
    if (prev.break_before) return false;
  }
  return true;
}

void emit_preserved_text(const WalkContext& ctx, const LayoutBox& box, const TextStyle& ts,
                         std::optional<NodeId> node, float font) {
  std::string_view text = *box.text;
  const size_t first_item = ctx.out.size();
  const bool wraps_before = wraps_before_preserved_text(ctx);
  size_t line_start = 0;
  bool first_line = true;
  while (line_start <= text.size()) {
    size_t nl = text.find('\n', line_start);
    std::string_view line = text.substr(line_start, nl == std::string_view::npos ? std::string_view::npos : nl - line_start);
    std::vector<std::string_view> pieces;
    if (box.preformatted_wrap && !line.empty()) {
      size_t start = 0;
      for (size_t i = 1; i < line.size(); ++i) {
        bool prev_space = line[i - 1] == ' ' || line[i - 1] == '\t';
        bool here_space = line[i] == ' ' || line[i] == '\t';
        if (prev_space && !here_space) {
          pieces.push_back(line.substr(start, i - start));
          start = i;
        }
      }
      pieces.push_back(line.substr(start));
    } else {
      pieces.push_back(line);
    }
    bool first_piece = true;
    for (std::string_view piece : pieces) {
      // Each preserved tab is an item of its own, sized once the line's
      // items are known (resolve_tab_stops).
      while (!piece.empty()) {
        const size_t tab = piece.find('\t');
        const std::string_view part = piece.substr(0, tab);
        InlineItem* item = nullptr;
        if (!part.empty()) {
          item = &text_item(ctx.out, ts, node, box, font, apply_text_transform(part, ts.transform), ctx.measure);
        } else {
          InlineItem& spacer = ctx.out.emplace_back();
          spacer.node = node;
          spacer.owner = box.inline_containing_block.as_optional();
          spacer.font_size = font;
          spacer.family = ts.family;
          spacer.tab_interval = tab_interval(ctx, ts, font);
          spacer.tab_half_space = 0.5f * ctx.measure.space_width(font, ts.family);
          item = &spacer;
        }
        if (ctx.backdrop != node) item->backdrop = ctx.backdrop;
        item->tight = true;
        item->break_before = first_piece && !first_line;
        first_piece = false;
        piece.remove_prefix(part.empty() ? 1 : part.size());
      }
    }
    if (pieces.size() == 1 && pieces[0].empty()) {
      InlineItem& item = text_item(ctx.out, ts, node, box, font, std::string(), ctx.measure);
      if (ctx.backdrop != node) item.backdrop = ctx.backdrop;
      item.tight = true;
      item.break_before = !first_line;
    }
    first_line = false;
    if (nl == std::string_view::npos) break;
    line_start = nl + 1;
  }
  if (first_item < ctx.out.size()) {
    InlineItem& first = ctx.out[first_item];
    first.last_flag = wraps_before;
    // CSS Text 3 §4.1.1: a collapsible space an earlier run ended with stays
    // before the preserved text (`Use <span class=pre>x</span>`), in that
    // run's font; before a forced break it goes (§4.1.2).
    if (ctx.pending && !first.text.empty()) {
      first.tight = false;
      first.space_run = ctx.pending_run;
    }
  }
  ctx.pending = false;
  ctx.pending_run.reset();
}

// The dash a word holds at byte `i`, 0 when none: U+2014 EM DASH (UAX #14
// class B2, a break on either side) or U+2010 HYPHEN and U+2013 EN DASH
// (class BA, a break after). Each is E2 80 xx in UTF-8.
char32_t dash_at(std::string_view word, size_t i) {
  if (i + 3 > word.size() || word[i] != '\xE2' || word[i + 1] != '\x80') return 0;
  const char last = word[i + 2];
  if (last == '\x94') return 0x2014;
  if (last == '\x90' || last == '\x93') return static_cast<char32_t>(0x2000 + static_cast<unsigned char>(last) - 0x80);
  return 0;
}

// UAX #14 LB13, LB14, LB19: no break before closing punctuation, exclamation,
// infix separators, slashes and quotation marks, nor after opening
// punctuation and quotation marks. Only ASCII and the curly quotes are told.
bool forbids_break_before(char c) { return c != 0 && std::string_view(")]}!?,.:;/\"'").find(c) != std::string_view::npos; }
bool forbids_break_after(char c) { return c != 0 && std::string_view("([{\"'").find(c) != std::string_view::npos; }
bool curly_quote_at(std::string_view word, size_t i) {
  return i + 3 <= word.size() && word[i] == '\xE2' && word[i + 1] == '\x80' &&
         static_cast<unsigned char>(word[i + 2]) >= 0x98 && static_cast<unsigned char>(word[i + 2]) <= 0x9F;
}
// The start byte of the character that ends just before `i`.
size_t previous_char_start(std::string_view word, size_t i) {
  size_t k = i - 1;
  while (k > 0 && (static_cast<unsigned char>(word[k]) & 0xC0) == 0x80) --k;
  return k;
}

// Whether a line may break before the em dash at `i` (i > 0): not after an
// em dash (LB17), an opening bracket or a quotation mark.
bool breaks_before_em_dash(std::string_view word, size_t i) {
  const size_t prev = previous_char_start(word, i);
  return dash_at(word, prev) != 0x2014 && !forbids_break_after(word[prev]) && !curly_quote_at(word, prev);
}

// Whether a line may break after the dash ending at `end`: something follows
// that is neither an em dash after an em dash (LB17) nor a character that
// takes no break before it.
bool breaks_after_dash(std::string_view word, size_t end, char32_t dash) {
  if (end >= word.size()) return false;
  if (dash == 0x2014 && dash_at(word, end) == 0x2014) return false;
  return !forbids_break_before(word[end]) && !curly_quote_at(word, end);
}

// Whether a line may break after the question mark ending at `end` (UAX #14
// class EX breaks before what follows it): before printable ASCII that takes
// a break before it, as in "Kind<?" and ">" or a query "a?" and "b=c". Past
// ASCII nothing is told.
bool breaks_after_question_mark(std::string_view word, size_t end) {
  if (end >= word.size()) return false;
  const char next = word[end];
  return next > ' ' && next < '\x7F' && !forbids_break_before(next);
}

// Whether a line may break after the vertical line ending at `end`. It is
// UAX #14 class BA, but browsers tailor ASCII text: "a|b", "x|1" and "a|-b"
// stay whole, while "a&nbsp;|&nbsp;b" and "a|\u00E9" may break after it;
// before an opening bracket ("a|(b") the bracket's own test decides.
bool breaks_after_vertical_line(std::string_view word, size_t end) {
  return end < word.size() && static_cast<unsigned char>(word[end]) >= 0x80 && breaks_after_dash(word, end, '|');
}

bool is_opening_bracket(char c) { return c == '(' || c == '[' || c == '{' || c == '<'; }

// Whether a line may break before the opening bracket at `i` (i > 0): after
// closing punctuation (UAX #14 CP, "f()" and "(x)") and, as browsers tailor
// ASCII text, after a closing angle bracket, a separator or an operator
// symbol ("Kind<?>" and "[] events", "k,(v)"), never after a letter, digit,
// opening mark, quotation mark, slash or hyphen.
bool breaks_before_opening_bracket(std::string_view word, size_t i) {
  return std::string_view(")]}>!#%&*+,.:;=?\\|~").find(word[i - 1]) != std::string_view::npos;
}

// The length of a word's first piece: up to a zero width space (U+200B, UAX
// #14 class ZW) or a hyphen-minus before a letter, or after a letter, digit or
// hyphen and before a digit (class HY: a line may break after it, as in
// "02110-1301", after the "--" of "--verbose" or the "-" of "-Wall", but not
// in a negative number such as "-5", LB25), each kept with the piece before
// it; before an em dash and after an em dash, en dash or hyphen (classes B2
// and BA); after a vertical line before text beyond ASCII; after a question
// mark and before an opening bracket
// that closing punctuation or a symbol ends before; the whole word when it
// has none of these.
size_t first_piece_length(std::string_view word) {
  auto letter = [](char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; };
  auto alnum = [&](char c) { return (c >= '0' && c <= '9') || letter(c); };
  for (size_t i = 0; i < word.size(); ++i) {
    // U+200B is E2 80 8B: the lead byte is tested before the sequence.
    if (word[i] == '\xE2') {
      if (word.compare(i, 3, "\u200B") == 0) return i + 3;
      if (const char32_t dash = dash_at(word, i)) {
        if (dash == 0x2014 && i > 0 && breaks_before_em_dash(word, i)) return i;
        if (breaks_after_dash(word, i + 3, dash)) return i + 3;
        i += 2;
        continue;
      }
    }
    if (word[i] == '-' && i + 1 < word.size() &&
        (letter(word[i + 1]) || (alnum(word[i + 1]) && i > 0 && (alnum(word[i - 1]) || word[i - 1] == '-'))))
      return i + 1;
    if (word[i] == '|' && breaks_after_vertical_line(word, i + 1)) return i + 1;
    if (word[i] == '?' && breaks_after_question_mark(word, i + 1)) return i + 1;
    if (i > 0 && is_opening_bracket(word[i]) && breaks_before_opening_bracket(word, i)) return i;
  }
  return word.size();
}

void emit_collapsing_text(const WalkContext& ctx, const LayoutBox& box, const TextStyle& ts,
                          std::optional<NodeId> node, float font) {
  std::string_view text = *box.text;
  const bool leading = !text.empty() && text.front() == ' ';
  const bool trailing = !text.empty() && text.back() == ' ';
  const bool glue = !ctx.pending && !leading;
  bool emitted = false;
  size_t start = 0;
  while (start <= text.size()) {
    size_t sp = text.find(' ', start);
    size_t end = sp == std::string_view::npos ? text.size() : sp;
    // Transformed whole: capitalize starts words only after white space.
    std::string_view word = text.substr(start, end - start);
    std::string transformed;
    if (!ts.keeps_case) {
      transformed = apply_text_transform(word, ts.transform);
      word = transformed;
    }
    // A zero width space or a hyphen between letters is a break opportunity
    // inside a word; the piece after it is tight but may start a line.
    bool after_break = false;
    while (!word.empty()) {
      std::string_view piece = word.substr(0, first_piece_length(word));
      word.remove_prefix(piece.size());
      InlineItem& item = text_item(ctx.out, ts, node, box, font, nbsp_to_space(piece), ctx.measure);
      if (ctx.backdrop != node) item.backdrop = ctx.backdrop;
      item.nbsp_start = starts_with_nbsp(piece);
      item.nbsp_end = ends_with_nbsp(piece);
      item.tight = after_break || (emitted ? false : glue);
      item.last_flag = after_break || !item.tight;
      // The first word after a space that an earlier run ended with.
      if (!emitted && !item.tight && ctx.pending) item.space_run = ctx.pending_run;
      emitted = true;
      after_break = true;
    }
    if (sp == std::string_view::npos) break;
    start = sp + 1;
  }
  const SpaceRun own{font, ts.family, ts.word_spacing, node};
  if (emitted) {
    ctx.pending = trailing;
    ctx.pending_run.reset();
    if (trailing) ctx.pending_run = own;
  } else if ((leading || trailing) && !ctx.pending) {
    ctx.pending = true;
    ctx.pending_run = own;
  }
}

void emit_spacer(const WalkContext& ctx, std::optional<NodeId> node, const LayoutBox& box, float width, bool tight,
                 float font) {
  InlineItem item;
  item.node = node;
  item.owner = box.inline_containing_block.as_optional();
  item.width = width;
  item.tight = tight;
  item.font_size = font;
  if (!tight) take_pending_space(ctx, item);  // an end edge leaves the space to what follows
  ctx.out.push_back(std::move(item));
}

// An edge spacer of an inline element is drawn as tall as the element's
// text, so it takes the font of that text.
void mark_edge_spacer(InlineItem& item, const css::ComputedStyle* style, float font, std::uint8_t side) {
  item.edge_side = side;
  item.family = text_style_of(style, font).family;
}

// Whether nothing of a block's inline content comes before the next item:
// a few leading edges or spacers at most are looked at, so that a long line
// of failed images is not walked again for each.
bool opens_inline_content(const std::vector<InlineItem>& items) {
  constexpr size_t kLeadingLooked = 8;
  if (items.size() > kLeadingLooked) return false;
  return std::none_of(items.begin(), items.end(),
                      [](const InlineItem& it) { return it.is_content() || it.measured_atomic; });
}

void emit_replaced(const WalkContext& ctx, const LayoutBox& box, const css::ComputedStyle* style, float font) {
  auto [w, h] = *box.intrinsic_size;
  const float ratio = w > 0 ? h / w : 0;
  const std::optional<float> base = inline_percent_base();
  auto limit = [&](css::PropertyId name) -> std::optional<float> {
    std::string_view v = trimmed_value(style, name);
    if (v.empty() || v == "auto" || v == "none") return std::nullopt;
    if (v.ends_with('%') && !base) return std::nullopt;
    return eval_length(v, font, base.value_or(0.0f));
  };
  if (auto m = limit(css::PropertyId::kMaxWidth); m && *m < w) {
    w = *m;
    if (ratio > 0 && is_auto_value(style, css::PropertyId::kHeight)) h = *m * ratio;
  }
  if (auto m = limit(css::PropertyId::kMaxHeight); m && *m < h) {
    h = *m;
    if (ratio > 0 && is_auto_value(style, css::PropertyId::kWidth)) w = *m / ratio;
  }
  if (auto m = limit(css::PropertyId::kMinWidth); m && *m > w) {
    w = *m;
    if (ratio > 0 && is_auto_value(style, css::PropertyId::kHeight)) h = *m * ratio;
  }
  InlineItem item;
  // The missing-image icon before the text of a failed image that opens its
  // block's content (as in a button or a link of its own; an anonymous box
  // standing for the image) floats at the start of it and the text flows
  // past it, as browsers draw a failed image.
  const bool missing_image_icon = box.inline_alt && !box.node;
  if (box.inline_alt && !missing_image_icon) {
    // HTML §15.4.1: a failed image standing for its text is that text in the
    // line: its box is the text's content area in the image's own font, and
    // the line places it by the text's baseline and line height.
    item.family = text_style_of(style, font).family;
    const VerticalMetrics vm = ctx.measure.vertical_metrics(font, item.family);
    h = vm.ascent + vm.descent;
  }
  item.node = box.node ? box.node.as_optional() : box.style_node.as_optional();
  item.owner = box.inline_containing_block.as_optional();
  static constexpr std::string_view kSides[4] = {"left", "right", "top", "bottom"};
  const bool control = box.paint_hint && !box.paint_hint->empty() && box.paint_hint->front() == '\x01';
  for (int s = 0; s < 4; ++s) {
    // The icon reads its font from its element; the edges are the element's own.
    if (style && !missing_image_icon) {
      std::string name = "margin-" + std::string(kSides[s]);
      if (auto v = style->get(name)) item.margin[s] = eval_length(*v, font, font).value_or(0.0f);
      if (!control)
        item.edge[s] = side_length_px(style, "padding", kSides[s], font, 0) + border_side_width(style, kSides[s], font);
    }
  }
  std::string_view f = trimmed_value(style, css::PropertyId::kFloat);
  item.float_side = missing_image_icon || f == "left" ? 0 : f == "right" ? 1 : 2;
  item.replaced = ReplacedContent{w, h, box.paint_hint.as_optional(), box.payload_a.value_or(BoxPayload{}),
                                  box.image.as_optional()};
  item.image_missing = box.image_missing != 0;
  item.inline_alt = box.inline_alt != 0;
  item.is_img = box.tag && *box.tag == "img";
  item.font_size = font;
  item.width = w + item.margin[0] + item.margin[1] + item.edge[0] + item.edge[1];
  item.tight = !ctx.pending;
  take_pending_space(ctx, item);
  take_backdrop(ctx, item, font);
  ctx.out.push_back(std::move(item));
}

// Measuring needs only the box seen as a block; a laid-out line box needs a
// block copy of it, or the box itself when the running layout owns it.
void emit_atomic(const WalkContext& ctx, const LayoutBox& box, const css::ComputedStyle* style, float passed_font,
                 float own_font) {
  std::shared_ptr<LayoutBox> copy;
  const LayoutBox* measured = &box;
  const LayoutBox* const saved_measured = measured_as_block;
  // Nested collections never consume: only the walk of the owned subtree.
  const bool saved_consume = exchange_consuming_atomic_boxes(false);
  struct RestoreWalk {
    const LayoutBox* measured;
    bool consume;
    ~RestoreWalk() {
      measured_as_block = measured;
      exchange_consuming_atomic_boxes(consume);
    }
  } restore_walk{saved_measured, saved_consume};
  if (measure_only_items) {
    measured_as_block = &box;
  } else {
    // A consuming walk runs over a subtree its layout owns (not const).
    copy = saved_consume ? std::make_shared<LayoutBox>(std::move(const_cast<LayoutBox&>(box)))
                         : std::make_shared<LayoutBox>(box);
    copy->kind = BoxKind::Block;
    measured = copy.get();
  }
  const std::optional<float> saved = exchange_inline_percent_base(std::nullopt);
  std::optional<float> width;
  bool percent = false;
  std::string_view wv = trimmed_value(style, css::PropertyId::kWidth);
  if (wv.ends_with('%') && saved) {
    width = eval_length(wv, own_font, *saved);
    percent = width.has_value();
  } else if (auto d = dimension_px(wv, own_font)) {
    width = d;
  } else if (auto ar = style->get(css::PropertyId::kAspectRatio)) {
    if (auto r = parse_aspect_ratio(*ar))
      if (auto hv = dimension_px(trimmed_value(style, css::PropertyId::kHeight), own_font); hv && *hv > 0 && *r > 0) width = *r * *hv;
  }
  const float inner = border_side_width(style, "left", own_font) + side_length_px(style, "padding", "left", own_font, 0) +
                      side_length_px(style, "padding", "right", own_font, 0) + border_side_width(style, "right", own_font);
  const float outer_extras = side_length_px(style, "margin", "left", own_font, 0) +
                             side_length_px(style, "margin", "right", own_font, 0) + inner;
  float content;
  if (!width) {
    content = intrinsic_sizes(*measured, passed_font, ctx.styles, ctx.measure);
    if (saved && *saved > 0)
      content = min_ignoring_nan(content, max_ignoring_nan(*saved - outer_extras,
                                                           min_content_width(*measured, passed_font, ctx.styles,
                                                                             ctx.measure)));
  } else {
    content = *width;
    if (base::equals_ignore_ascii_case(trimmed_value(style, css::PropertyId::kBoxSizing), "border-box"))
      content = std::fmax(*width - inner, 0.0f);
    if (percent) set_forced_width(content);
  }
  if (measure_only_items) {
    if (percent) set_forced_width(std::nullopt);
    exchange_inline_percent_base(saved);
    if (auto m = dimension_px(trimmed_value(style, css::PropertyId::kMaxWidth), own_font)) content = std::fmin(content, *m);
    if (auto m = dimension_px(trimmed_value(style, css::PropertyId::kMinWidth), own_font)) content = std::fmax(content, *m);
    InlineItem item;
    item.node = measured->node;
    item.owner = measured->inline_containing_block.as_optional();
    item.width = content + outer_extras;
    item.font_size = own_font;
    item.measured_atomic = true;
    item.tight = !ctx.pending;
    take_pending_space(ctx, item);
    ctx.out.push_back(std::move(item));
    return;
  }
  {
    const OwnedLayoutOffer owned(*copy, true);
    layout_block(*copy, 0, 0, content + outer_extras, passed_font, ctx.styles, ctx.measure, std::nullopt, {});
  }
  exchange_inline_percent_base(saved);

  InlineItem item;
  std::string_view overflow = style->get(css::PropertyId::kOverflow) ? trimmed_value(style, css::PropertyId::kOverflow) : trimmed_value(style, css::PropertyId::kOverflowY);
  const bool clipped = overflow_value_not_visible(overflow);
  const LayoutBox& b = *copy;
  if (!clipped) {
    if (b.baseline) {
      item.baseline = *b.baseline + b.margin[kTop];
    } else if (b.tag && (*b.tag == "input" || *b.tag == "button" || *b.tag == "select" || *b.tag == "textarea")) {
      FontFamily family = FontFamily::sans_serif();
      if (auto ff = style->get(css::PropertyId::kFontFamily)) family = resolve_face(*ff, 400, false).family;
      VerticalMetrics vm = ctx.measure.vertical_metrics(b.used_font_size(), family);
      item.baseline = b.border[kTop] + b.padding[kTop] + std::fmax((b.height - (vm.ascent + vm.descent)) * 0.5f, 0.0f) +
                      vm.ascent + b.margin[kTop];
    }
  }
  std::string_view va = trimmed_value(style, css::PropertyId::kVerticalAlign);
  // A box without lines sits on its bottom margin edge (CSS 2.2 §10.8.1),
  // but not an empty form control: it keeps the baseline of the text it
  // would show, as with a value.
  item.bottom_baseline = (va.empty() || va == "baseline") && (clipped || !has_line_content(b)) && !item.baseline;
  item.node = b.node;
  item.owner = b.inline_containing_block.as_optional();
  item.width = b.width + b.padding[kLeft] + b.padding[kRight] + b.border[kLeft] + b.border[kRight] + b.margin[kLeft] +
               b.margin[kRight];
  item.box_height = b.height + b.padding[kTop] + b.padding[kBottom] + b.border[kTop] + b.border[kBottom] +
                    b.margin[kTop] + b.margin[kBottom];
  item.font_size = own_font;
  item.inline_box = std::move(copy);
  item.tight = !ctx.pending;
  take_pending_space(ctx, item);
  take_backdrop(ctx, item, passed_font);
  ctx.out.push_back(std::move(item));
}

void emit_out_of_flow(const WalkContext& ctx, const LayoutBox& child, const css::ComputedStyle* cs, float font,
                      const LayoutBox& parent) {
  const std::optional<float> base = inline_percent_base();
  auto copy = std::make_shared<LayoutBox>(child);
  copy->kind = BoxKind::Block;
  std::optional<float> width;
  if (auto w = cs->get(css::PropertyId::kWidth)) width = eval_length(*w, font, *base);
  if (!width) width = min_ignoring_nan(intrinsic_sizes(*copy, font, ctx.styles, ctx.measure), *base);
  exchange_inline_percent_base(std::nullopt);
  layout_block(*copy, 0, 0, std::fmax(*width, 0.0f), font, ctx.styles, ctx.measure, std::nullopt, {});
  exchange_inline_percent_base(base);
  InlineItem item;
  item.node = child.node;
  item.owner = parent.inline_containing_block.as_optional();
  item.inline_box = std::move(copy);
  item.font_size = font;
  item.tight = true;
  ctx.out.push_back(std::move(item));
}

// Form controls are widgets (HTML §15.5): "display: inline" still lays one
// out as an atomic inline, as inline-block does.
bool is_widget_tag(std::string_view tag) {
  return same_text(tag, "input") || same_text(tag, "button") || same_text(tag, "select") ||
         same_text(tag, "textarea") || same_text(tag, "meter") || same_text(tag, "progress");
}

// A ::before or ::after box (CSS Pseudo 4 §3): an element of its own, with
// its margins, borders and padding, though it has no tag. Generated text sits
// in a child run; an empty content string leaves an empty text on the box.
bool is_generated_box(const LayoutBox& box) {
  // The keys of both run from the ::before offset up to the next kind's.
  return box.node && (!box.text || box.text->empty()) && *box.node >= css::kPseudoKeyOffset[css::kBefore] &&
         *box.node < css::kPseudoKeyOffset[css::kPlaceholder];
}

// A box that an element or a pseudo-element generated, not a text run.
bool is_element_box(const LayoutBox& box) { return box.tag ? !box.text : is_generated_box(box); }

void collect_box(const WalkContext& ctx, const LayoutBox& box, std::optional<NodeId> style_node, float font_in,
                 bool top);

// A box of the walk with the offset of its relative positioning (CSS 2.2
// §9.4.3) on the items collected for it: an inline-level box moves, with
// its content, once the lines are laid out, whether it sits inside an
// inline element or straight in the block (an inline-block's content).
void collect_offset_box(const WalkContext& ctx, const LayoutBox& box, std::optional<NodeId> style_node, float font,
                        bool top) {
  // Read before the walk, which may take the box's subtree over.
  const css::ComputedStyle* cs = style_of(ctx.styles, box);
  const bool moves = cs && box.tag && !box.text && walked_kind(box) != BoxKind::Block;
  const size_t first = ctx.out.size();
  collect_box(ctx, box, style_node, font, top);
  if (!moves) return;
  const std::pair<float, float> offset =
      relative_offset(cs, font_size_px(*cs, font), inline_percent_base().value_or(0.0f), std::nullopt);
  if (offset.first != 0 || offset.second != 0) offset_nested_items(ctx.out, first, ctx.backdrop, offset);
}

// One box of the walk. Nesting is bounded by box generation's depth limit.
void collect_box(const WalkContext& ctx, const LayoutBox& box, std::optional<NodeId> style_node, float font_in,
                 bool top) {
  if (layout_stats_enabled()) record_collect_words_call();
  std::optional<NodeId> node;
  const css::ComputedStyle* style = nullptr;
  float font = font_in;
  if (box.node) {
    if (const css::ComputedStyle* found = node_style(ctx.styles, *box.node)) {
      node = box.node;
      style = found;
      font = font_size_px(*style, font_in);
    }
  }
  if (!style) {
    node = style_node ? style_node : box.style_node.as_optional();
    if (node) style = node_style(ctx.styles, *node);
  }
  if (box.space_before && !ctx.pending) {
    // The blank text dropped before the box was its parent's: the space is
    // measured in the parent's font and breaks as the parent's white-space says.
    ctx.pending = true;
    if (style_node) {
      const TextStyle parent = text_style_of(node_style(ctx.styles, *style_node), font_in);
      ctx.pending_run = SpaceRun{font_in, parent.family, parent.word_spacing, style_node};
    }
  }
  // A <wbr> is a line break opportunity and draws nothing (HTML's rendering
  // of phrasing content gives it the break of a zero width space): a line
  // may end before the empty item it leaves, which is glued to what came
  // before and to what follows.
  if (box.tag && *box.tag == "wbr" && !box.text && box.children.empty()) {
    emit_spacer(ctx, node, box, 0.0f, true, font);
    ctx.out.back().last_flag = true;
    return;
  }

  if (box.intrinsic_size) {
    emit_replaced(ctx, box, style, font);
    return;
  }
  // A failed image shown as its text that does not open the content stays
  // whole in the line, as browsers keep it; so does one that "vertical-align"
  // places against the line or the parent's text, which moves its box as a
  // whole (CSS 2.2 §10.8.1).
  if (is_failed_image_text(box) &&
      (!opens_inline_content(ctx.out) || !sits_on_baseline(trimmed_value(style, css::PropertyId::kVerticalAlign)))) {
    emit_replaced(ctx, failed_image_atom(box, style), style, font);
    return;
  }
  const BoxKind kind = walked_kind(box);
  if (box.node && is_element_box(box) && kind != BoxKind::Block && style) {
    std::string_view d = style->display();
    if (same_text(d, "inline-block") || same_text(d, "inline-flex") || same_text(d, "inline-grid") ||
        box.table_part == TablePart::Table || (same_text(d, "inline") && box.tag && is_widget_tag(*box.tag))) {
      emit_atomic(ctx, box, style, font_in, font);
      return;
    }
  }
  if (box.tag && same_text(*box.tag, "br")) {
    InlineItem item;
    item.node = node;
    item.owner = box.inline_containing_block.as_optional();
    item.font_size = font;
    item.break_after = true;
    item.tight = true;
    item.last_flag = false;
    ctx.out.push_back(std::move(item));
    return;
  }
  float end_edge = 0;
  bool start_spacer = false;
  if (box.text) {
    TextStyle ts = text_style_of(style, font);
    if (box.preformatted)
      emit_preserved_text(ctx, box, ts, node, font);
    else
      emit_collapsing_text(ctx, box, ts, node, font);
  } else if ((box.tag || is_generated_box(box)) && style && !(top && kind == BoxKind::Block)) {
    using P = css::PropertyId;
    const float start = side_length_px(style, P::kMarginLeft, P::kMargin, font, 0) +
                        border_side_width(style, kLeft, font) +
                        side_length_px(style, P::kPaddingLeft, P::kPadding, font, 0);
    end_edge = border_side_width(style, kRight, font) + side_length_px(style, P::kPaddingRight, P::kPadding, font, 0) +
               side_length_px(style, P::kMarginRight, P::kMargin, font, 0);
    if (start > 0) {
      emit_spacer(ctx, node, box, start, !ctx.pending, font);
      mark_edge_spacer(ctx.out.back(), style, font, 1);
      start_spacer = true;
    }
  }
  // An empty element with a width. A text run, even one of preserved white
  // space alone, takes no width of the element it sits in.
  if (box.children.empty() && !box.text && style)
    if (auto w = style->get(css::PropertyId::kWidth))
      if (auto px = dimension_px(*w, font); px && *px > 0) {
        emit_spacer(ctx, node, box, *px, start_spacer || !ctx.pending, font);
      }
  const std::vector<LayoutBox>& kids = box.extra_children ? *box.extra_children : box.children;
  const size_t first_item = ctx.out.size();
  const std::optional<NodeId> outer_backdrop = ctx.backdrop;
  if (!top && box.tag && box.node && kind != BoxKind::Block && paints_decoration(style, font)) ctx.backdrop = box.node;
  for (std::size_t i = 0; i < kids.size(); ++i) {
    if (const LayoutBox* next = box_ahead(kids, i)) prefetch_box(*next);
    const LayoutBox& child = kids[i];
    const css::ComputedStyle* cs = style_of(ctx.styles, child);
    if (is_out_of_flow_item(cs)) {
      const bool replaced_tag =
          child.intrinsic_size || (child.tag && (*child.tag == "img" || *child.tag == "canvas" || *child.tag == "video"));
      if (replaced_tag && inline_percent_base()) emit_out_of_flow(ctx, child, cs, font, box);
      continue;
    }
    collect_offset_box(ctx, child, node, font, false);
  }
  ctx.backdrop = outer_backdrop;
  if (end_edge > 0) {
    emit_spacer(ctx, node, box, end_edge, true, font);
    mark_edge_spacer(ctx.out.back(), style, font, 2);
  }
  if (!top && box.tag && box.node && kind != BoxKind::Block) {
    if (const float opacity = element_opacity(style); opacity < 1)
      fade_nested_items(ctx.out, first_item, *box.node, outer_backdrop, opacity);
    if (underlines(style)) underline_nested_items(ctx.out, first_item);
    if (const std::string_view va = trimmed_value(style, css::PropertyId::kVerticalAlign); va == "sub" || va == "super")
      lift_nested_items(ctx.out, first_item, *box.node, va, font, text_style_of(style, font).family);
  }
}

}  // namespace

MeasureOnlyScope::MeasureOnlyScope() : saved_(std::exchange(measure_only_items, true)) {}
MeasureOnlyScope::~MeasureOnlyScope() { measure_only_items = saved_; }

void collect_words(const LayoutBox& box, std::optional<NodeId> style_node, float font_size,
                   const css::StyleTable& styles, const TextMeasure& measure, std::vector<InlineItem>& out,
                   bool& pending_space, bool top, std::optional<SpaceRun>* pending_run) {
  std::optional<SpaceRun> own_run;
  std::optional<NodeId> backdrop;
  WalkContext ctx{styles, measure, out, pending_space, pending_run ? *pending_run : own_run, backdrop};
  collect_offset_box(ctx, box, style_node, font_size, top);
}

std::string apply_text_transform(std::string_view text, std::optional<std::string_view> value) {
  if (!value) return std::string(text);
  std::string_view v = base::trim_white_space(*value);
  if (v == "uppercase") return base::to_upper_full(text);
  if (v == "lowercase") return base::to_lower_full(text);
  if (v != "capitalize") return std::string(text);
  std::string out;
  out.reserve(text.size());
  bool word_start = true;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t at = pos;
    char32_t c = base::utf8_next(text, pos);
    std::string_view one = text.substr(at, pos - at);
    out += word_start ? base::to_upper_full(one) : std::string(one);
    word_start = base::is_white_space(c);
  }
  return out;
}

std::uint16_t font_weight(std::string_view value) {
  std::string_view v = base::trim_white_space(value);
  if (base::equals_ignore_ascii_case(v, "bold") || base::equals_ignore_ascii_case(v, "bolder")) return 700;
  if (base::equals_ignore_ascii_case(v, "lighter")) return 300;
  if (base::equals_ignore_ascii_case(v, "normal")) return 400;
  size_t end = v.find_first_of(" \t\n\r\f");
  std::string token(v.substr(0, end));
  char* stop = nullptr;
  double n = std::strtod(token.c_str(), &stop);
  if (token.empty() || stop != token.c_str() + token.size() || !std::isfinite(n)) return 400;
  return static_cast<std::uint16_t>(std::clamp(n, 1.0, 1000.0));
}

bool font_style_italic(std::string_view value) {
  std::string_view v = base::trim_white_space(value);
  return base::equals_ignore_ascii_case(v, "italic") ||
         (v.size() >= 7 && base::equals_ignore_ascii_case(v.substr(0, 7), "oblique"));
}

std::string nbsp_to_space(std::string_view text) {
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return std::string(text);
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    size_t at = pos;
    char32_t c = base::utf8_next(text, pos);
    if (is_nbsp(c))
      out += ' ';
    else
      out.append(text.substr(at, pos - at));
  }
  return out;
}

bool has_line_content(const LayoutBox& box) {
  std::vector<const LayoutBox*> stack{&box};
  while (!stack.empty()) {
    const LayoutBox* b = stack.back();
    stack.pop_back();
    if (b->text && !base::trim_white_space(*b->text).empty()) return true;
    for (const LayoutBox& c : b->children) stack.push_back(&c);
  }
  return false;
}

void resolve_tab_stops(std::vector<InlineItem>& items) {
  float x = 0;
  for (InlineItem& it : items) {
    if (it.break_before) x = 0;
    if (it.tab_interval > 0) {
      const float interval = it.tab_interval;
      float width = interval - std::fmod(x, interval);
      // CSS Text 3 §4.2: a stop nearer than 0.5ch is skipped; the space
      // stands in for the ch unit.
      if (width < it.tab_half_space) width += interval;
      it.width = width;
    }
    x = it.break_after ? 0 : x + it.width;
  }
}

namespace {

// UAX #14 LB12a: a no-break space glues to what comes before it, except
// after a character that a line may break after (classes BA and HY), such
// as the vertical line of "a&nbsp;|&nbsp;b".
bool ends_with_break_after(const std::string& text) {
  if (text.empty()) return false;
  if (text.back() == '|' || text.back() == '-') return true;
  return text.size() >= 3 && dash_at(text, text.size() - 3) != 0;
}

}  // namespace

std::vector<bool> break_opportunities(const std::vector<InlineItem>& items) {
  std::vector<bool> breaks(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    const bool glued = i > 0 && (items[i - 1].nbsp_end || (items[i].nbsp_start && !ends_with_break_after(items[i - 1].text)));
    breaks[i] = items[i].last_flag && !glued;
  }
  return breaks;
}

namespace {

// The value "font-feature-settings" gives a feature: a list of
// "<string> [<integer> | on | off]?" (CSS Fonts 4 §7.2) whose last entry for
// the tag wins; none when it names the tag nowhere.
std::optional<bool> feature_setting(std::optional<std::string_view> feature_settings, std::string_view tag) {
  if (!feature_settings) return std::nullopt;
  std::optional<bool> on;
  std::string_view rest = *feature_settings;
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    const std::string_view entry = base::trim_white_space(rest.substr(0, comma));
    rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
    if (entry.size() < 6 || (entry[0] != '"' && entry[0] != '\'') || entry[5] != entry[0] || entry.substr(1, 4) != tag)
      continue;
    const std::string_view value = base::trim_white_space(entry.substr(6));
    on = !(value == "off" || value == "0");
  }
  return on;
}

}  // namespace

bool kerning_enabled(std::optional<std::string_view> font_kerning, std::optional<std::string_view> feature_settings) {
  if (const auto kern = feature_setting(feature_settings, "kern")) return *kern;
  return !font_kerning || base::trim_white_space(*font_kerning) != "none";
}

bool ligatures_enabled(std::optional<std::string_view> variant_ligatures, std::optional<std::string_view> feature_settings,
                       float letter_spacing) {
  if (letter_spacing != 0) return false;
  if (const auto liga = feature_setting(feature_settings, "liga")) return *liga;
  if (!variant_ligatures) return true;
  const std::string_view v = base::trim_white_space(*variant_ligatures);
  return v != "none" && v.find("no-common-ligatures") == std::string_view::npos;
}

namespace {

char32_t first_letter(std::string_view text) {
  size_t pos = 0;
  return text.empty() ? 0 : base::utf8_next(text, pos);
}

char32_t last_letter(std::string_view text) {
  if (text.empty()) return 0;
  size_t start = text.size() - 1;
  while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
  return base::utf8_next(text, start);
}

// Whether a text item's letters share a run with a space in this font.
bool kerns_with_space(const InlineItem& item, float size, FontFamily family) {
  return item.kerning && item.is_text() && item.font_size == size && item.family == family;
}

}  // namespace

float space_before_item(const InlineItem* previous, const InlineItem& item, const TextMeasure& measure) {
  const float size = item.space_run ? item.space_run->font_size : item.font_size;
  const FontFamily family = item.space_run ? item.space_run->family : item.family;
  float gap = memo_space_width(measure, size, family) + (item.space_run ? item.space_run->word_spacing : item.word_spacing);
  const char32_t before = previous && kerns_with_space(*previous, size, family) ? last_letter(previous->text) : 0;
  const char32_t after = kerns_with_space(item, size, family) ? first_letter(item.text) : 0;
  if (before != 0 || after != 0) gap += measure.space_kerning(before, after, size, family);
  return gap;
}

std::vector<float> spaces_before_items(const std::vector<InlineItem>& items, const TextMeasure& measure) {
  std::vector<float> gaps;
  gaps.reserve(items.size());
  for (size_t i = 0; i < items.size(); ++i)
    gaps.push_back(space_before_item(i > 0 ? &items[i - 1] : nullptr, items[i], measure));
  return gaps;
}

std::vector<float> unbreakable_run_widths(const std::vector<InlineItem>& items, const std::vector<bool>& breaks,
                                          const std::vector<float>& gaps) {
  std::vector<float> run(items.size());
  for (size_t k = items.size(); k-- > 0;) {
    run[k] = items[k].width;
    if (k + 1 < items.size() && !items[k].break_after && !items[k + 1].break_before && !breaks[k + 1]) {
      const float gap = items[k + 1].tight ? 0.0f : gaps[k + 1];
      run[k] += gap + run[k + 1];
    }
  }
  return run;
}

std::vector<float> unbreakable_run_widths(const std::vector<InlineItem>& items, const std::vector<bool>& breaks,
                                          const TextMeasure& measure) {
  return unbreakable_run_widths(items, breaks, spaces_before_items(items, measure));
}

}  // namespace layout
