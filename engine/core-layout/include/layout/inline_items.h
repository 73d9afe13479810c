#pragma once
// Inline items: a box subtree flattened, in document order, into the words,
// spacers, atomic inline boxes, replaced elements and forced breaks that line
// breaking, the min-content and the max-content widths work on. Everything
// that depends on fonts and style is settled here.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "css/cascade.h"
#include "layout/font_family.h"
#include "layout/layout_box.h"
#include "layout/text_measure.h"

namespace layout {

struct ReplacedContent {
  float width = 0;
  float height = 0;
  std::optional<std::string> label;  // the box's paint hint
  BoxPayload drawing;
  std::optional<BoxBitmap> image;  // the box's own picture (an inline svg's)
};

// The text run a collapsible space sits in: the space is measured in its font.
struct SpaceRun {
  float font_size = 16;
  FontFamily family;
  float word_spacing = 0;
  // The element whose text holds the space: its white-space decides a break there.
  std::optional<NodeId> holder;
};

struct InlineItem {
  std::optional<NodeId> node;   // whose style governs the item
  std::optional<NodeId> owner;  // the originating box's inline containing block
  std::string text;             // the word as drawn; empty for other kinds
  BoxSlot<ReplacedContent> replaced;
  std::optional<float> baseline;  // atomic boxes: from the margin-box top
  float margin[4] = {0, 0, 0, 0};  // replaced: left, right, top, bottom
  float edge[4] = {0, 0, 0, 0};    // replaced: padding plus border, left, right, top, bottom
  std::shared_ptr<LayoutBox> inline_box;  // atomic boxes and out-of-flow replaced elements, laid out
  float box_height = 0;
  FontFamily family;
  float word_spacing = 0;
  float font_size = 16;
  float width = 0;
  // A preserved tab (CSS Text 3 §4.2): the distance between tab stops and
  // half a space of its font, its width set by resolve_tab_stops; 0 for
  // every other item.
  float tab_interval = 0;
  float tab_half_space = 0;
  bool nbsp_start = false;
  bool nbsp_end = false;
  bool image_missing = false;
  bool inline_alt = false;  // a failed image shown as its icon and text
  bool underlined = false;  // an enclosing inline element's underline reaches the item
  bool bottom_baseline = false;
  bool is_img = false;
  bool measured_atomic = false;  // an atomic inline measured for its width only, without its box
  bool break_before = false;  // a preserved line feed ends the line before the item
  bool break_after = false;   // a <br> ends the line it sits on
  bool tight = false;
  bool last_flag = true;      // a line may break before the item
  bool kerning = true;        // pair kerning on (CSS Fonts 4 §6.4, §7.2)
  std::uint8_t float_side = 2;  // 0 left, 1 right, 2 none
  // The run of the space before a non-tight item when that run is not the
  // item's own (a space ending the text before an inline element).
  std::optional<SpaceRun> space_run;
  // The nearest enclosing inline element with a background or a border,
  // when it is not the item's own node: its background and its top and
  // bottom borders are painted behind the item too.
  std::optional<NodeId> backdrop;
  // The product of the opacities of the inline elements enclosing the item's
  // own element (`fade`) and enclosing the backdrop element (`backdrop_fade`):
  // their fragments are siblings in the line, so paint cannot nest them.
  float fade = 1;
  float backdrop_fade = 1;
  // The relative offsets (CSS 2.2 §9.4.3) of the inline elements enclosing
  // the item, its own included, and of those enclosing its backdrop: line
  // layout moves the placed fragments by them, nothing else in the line.
  float shift_x = 0;
  float shift_y = 0;
  float backdrop_shift_x = 0;
  float backdrop_shift_y = 0;
  // An atomic or replaced item's backdrop is that element's content area
  // around the baseline, in its own font (a text item's lies around the
  // text, in the text's font).
  float backdrop_font_size = 0;
  FontFamily backdrop_family;
  // How many inline elements around the item's own element are "super" and
  // how many "sub" (CSS 2.2 §10.8.1): each moves its content with it, so
  // line layout shifts the item by theirs as well as by its own.
  std::uint8_t enclosing_super = 0;
  std::uint8_t enclosing_sub = 0;
  // The font of the innermost of those elements, 0 when there is none: its
  // own inline box, shifted with the item, takes room in the line too.
  float lift_font_size = 0;
  FontFamily lift_family;
  // A spacer that is an inline element's start (1) or end (2) edge: the
  // margin, border and padding of that side; 0 for every other item.
  std::uint8_t edge_side = 0;

  bool is_text() const { return !replaced && !inline_box; }
  bool is_content() const { return !text.empty() || replaced || inline_box; }
};

// Gives each preserved tab the width that takes it to the next tab stop
// from the start of its line (CSS Text 3 §4.2), a stop nearer than half a
// space skipped; lines start at the first item and at forced breaks.
void resolve_tab_stops(std::vector<InlineItem>& items);

// Flattens `box` into `out`. `pending_space` carries a collapsible space
// between consecutive calls of one inline context, and `pending_run`, when
// given, the text run that space belongs to (CSS Text 3 §4.1.1: it keeps
// that run's font); `top` is set for the outermost call (a Block box then
// gets no edge spacers).
void collect_words(const LayoutBox& box, std::optional<NodeId> style_node, float font_size,
                   const css::StyleTable& styles, const TextMeasure& measure, std::vector<InlineItem>& out,
                   bool& pending_space, bool top, std::optional<SpaceRun>* pending_run = nullptr);

// While a scope lives, collect_words measures atomic inline boxes without
// laying them out (their items carry a width but no laid-out box): the
// min-content and max-content widths need only the widths, and laying out
// every nested box again at every level would grow exponentially with depth.
class MeasureOnlyScope {
 public:
  MeasureOnlyScope();
  MeasureOnlyScope(const MeasureOnlyScope&) = delete;
  MeasureOnlyScope& operator=(const MeasureOnlyScope&) = delete;
  ~MeasureOnlyScope();

 private:
  bool saved_;
};

// CSS Text 3 §2.1: "uppercase", "lowercase" (full mappings) and "capitalize".
std::string apply_text_transform(std::string_view text, std::optional<std::string_view> value);
std::uint16_t font_weight(std::string_view value);
bool font_style_italic(std::string_view value);
// Whether text is kerned: CSS Fonts 4 §7.2 lets "font-feature-settings" turn
// the "kern" feature on or off over what "font-kerning" says ("none" is off;
// "auto" and "normal" are on, as browsers kern at every size).
bool kerning_enabled(std::optional<std::string_view> font_kerning, std::optional<std::string_view> feature_settings);
// Whether common ligatures are formed: on unless "font-variant-ligatures"
// is "none" or holds "no-common-ligatures" (CSS Fonts 4 §6.4), with
// "font-feature-settings" turning "liga" on or off over it (§7.2), and never
// while letter spacing is not zero (CSS Text 3 §8.2: no optional ligatures
// then, as browsers do).
bool ligatures_enabled(std::optional<std::string_view> variant_ligatures, std::optional<std::string_view> feature_settings,
                       float letter_spacing);
// The text with every no-break space (U+00A0, U+2007, U+202F) as U+0020.
std::string nbsp_to_space(std::string_view text);
bool has_line_content(const LayoutBox& box);

// Per item: whether a line may break before it.
std::vector<bool> break_opportunities(const std::vector<InlineItem>& items);
// Those of `break_opportunities` that a line may take: none whose holder has
// `white-space: nowrap` (CSS Text 3 §5.1), as the line breaker decides.
std::vector<bool> wrap_opportunities(const std::vector<InlineItem>& items, const css::StyleTable& styles);
// Per item: the width of the unbreakable run that starts with it.
std::vector<float> unbreakable_run_widths(const std::vector<InlineItem>& items, const std::vector<bool>& breaks,
                                          const TextMeasure& measure);
// The same over each item's space_before_item, worked out once (`gaps`).
std::vector<float> unbreakable_run_widths(const std::vector<InlineItem>& items, const std::vector<bool>& breaks,
                                          const std::vector<float>& gaps);
// The space a non-tight item takes before it: the space width plus word
// spacing, plus the space's pair kerning with the last letter of the item
// before it (`previous`, may be null) and the first letter of this one, where
// those are text in the space's font: one run is kerned across elements as a
// shaper kerns it.
float space_before_item(const InlineItem* previous, const InlineItem& item, const TextMeasure& measure);
// space_before_item for every item, in order.
std::vector<float> spaces_before_items(const std::vector<InlineItem>& items, const TextMeasure& measure);

}  // namespace layout
