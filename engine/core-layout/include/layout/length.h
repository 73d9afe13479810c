#pragma once
// Lengths, percentages and calc(): value texts from the computed style turned
// into CSS px, plus the per-thread record the relative units refer to.
#include <optional>
#include <string_view>
#include <utility>

#include "css/calc_expression.h"
#include "css/property_ids.h"
#include "layout/layout_box.h"

namespace css {
struct ComputedStyle;
}

namespace layout {

class TextMeasure;

// The values units refer to; one per thread.
struct LengthContext {
  float root_font_size = 16.0f;
  float viewport_width = 800.0f;
  float viewport_height = 600.0f;
  float calc_em_base = 16.0f;
  float calc_percent_base = 0.0f;
  // The fonts the "ch" unit of a styled value is measured in; without one
  // it is half an em.
  const TextMeasure* measure = nullptr;
  // The style of the box being laid out, whose font "ch" is measured in.
  const css::ComputedStyle* ch_style = nullptr;
};

// A copy of this thread's record.
LengthContext length_context();
// Stores the viewport: width, and the window height when one is set, else
// max(0.625 × width, 1).
void set_viewport(float width);
void set_viewport_size(float width, float height);
// Sets the fonts "ch" is measured in for as long as the scope lives.
class ChMeasureScope {
 public:
  explicit ChMeasureScope(const TextMeasure& measure);
  ~ChMeasureScope();
  ChMeasureScope(const ChMeasureScope&) = delete;
  ChMeasureScope& operator=(const ChMeasureScope&) = delete;

 private:
  const TextMeasure* previous_;
};
// Sets the style "ch" is measured in (when not null) for as long as the scope lives.
class ChStyleScope {
 public:
  explicit ChStyleScope(const css::ComputedStyle* style);
  ~ChStyleScope();
  ChStyleScope(const ChStyleScope&) = delete;
  ChStyleScope& operator=(const ChStyleScope&) = delete;

 private:
  const css::ComputedStyle* previous_;
};
// (width, height) of the viewport.
std::pair<float, float> viewport_size();
float root_font_size();
void set_root_font_size(float px);

// calc() groups and min()/max()/clamp() nested deeper than this give no value.
inline constexpr int kMaxCalcDepth = css::kMaxCalcDepth;

// calc()/min()/max()/clamp() through eval_calc, a percentage of `reference`,
// else dimension_px.
std::optional<float> eval_length(std::string_view text, float font_size, float reference);
// A plain dimension ("12px", "2em", "1in", "10vw"); bare non-zero numbers are not lengths.
std::optional<float> dimension_px(std::string_view text, float font_size);
// The same two for a property of `style` by number: the text's parsed form
// is kept beside it, so a text many elements hold is read once. None when
// the property is unset.
std::optional<float> eval_length(const css::ComputedStyle& style, css::PropertyId id, float font_size, float reference);
std::optional<float> dimension_px(const css::ComputedStyle& style, css::PropertyId id, float font_size);
// Arithmetic over lengths (the outer calc() is just a group).
std::optional<float> eval_calc(std::string_view text, float em_base, float percent_base);
// One unit inside calc(): exact, no lower-casing; "ex" and "ch" in the font of
// the style being laid out.
std::optional<float> calc_unit_px(float number, std::string_view unit);
// The used font size from a font-size value and the parent's used size.
float length_px(std::optional<std::string_view> value, float parent);
// The same for a style's own "font-size": a px size (what the cascade leaves
// most often) comes from the parsed form kept beside the text.
float font_size_px(const css::ComputedStyle& style, float parent);

// The per-side longhand of a box property: "margin-top", "border-left-width"...
std::optional<std::string_view> side_value(const css::ComputedStyle& style, std::string_view property,
                                           std::string_view side);
// The side's longhand as a length, else the property's own one-value form, else 0;
// padding is never negative.
float side_length_px(const css::ComputedStyle* style, std::string_view property, std::string_view side,
                     float font_size, float reference);
// The same by number for margins and paddings: the side's longhand, else the
// one-value form of `shorthand` (kMargin or kPadding).
float side_length_px(const css::ComputedStyle* style, css::PropertyId longhand, css::PropertyId shorthand,
                     float font_size, float reference);
// 0 without a visible border style; 3 when the width is absent or not a length.
// Layout counts a kept scrollbar (scrollbar_gutter) as part of the border.
float border_side_width(const css::ComputedStyle* style, std::string_view side, float font_size);
// The same by side, for the readers that go over every side of every box.
float border_side_width(const css::ComputedStyle* style, Side side, float font_size);
// The per-side longhand of margins, paddings and border widths and styles.
css::PropertyId margin_longhand(Side side);
css::PropertyId padding_longhand(Side side);
// The thickness of the scrollbars a box always shows.
inline constexpr float kScrollbarThickness = 15;
// The scrollbar room on one side ("top", "right", "bottom", "left") of a box
// whose overflow is `scroll`, else 0.
float scrollbar_gutter(const css::ComputedStyle* style, std::string_view side);
// The same by side, for the readers that go over every side of every box.
float scrollbar_gutter(const css::ComputedStyle* style, Side side);
// The scrollbar room across the box's width (horizontal) or height.
float scrollbar_room(const css::ComputedStyle* style, bool horizontal);
// Whether the layouts of this thread keep room for scrollbars (they do until
// told otherwise): a drawing that paints none, as a headless screenshot
// hides them, keeps none.
void set_scrollbars_take_room(bool take_room);
// The width when it is a definite, positive, finite length (no percentages).
std::optional<float> has_definite_width(const css::ComputedStyle& style);

}  // namespace layout
