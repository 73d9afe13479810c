// Form controls as ordinary boxes (HTML §15.5 "Form controls"): a natural
// size, a painter marker in paint_hint and, for text-like controls, a text
// child. The meter, range and progress numbers follow HTML §4.10.13–§4.10.14
// and §4.10.5.1.13, where NaN is never a value and max never falls below min.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "base/ascii.h"
#include "base/unicode.h"
#include "base/utf8.h"
#include "block/replaced_content.h"
#include "css/rule_index.h"
#include "layout/box_tree.h"
#include "layout/date_texts.h"
#include "layout/length.h"

namespace layout {

namespace {

// First byte of the hints built here. The list item hints in inside_marker.cpp begin with the same
// byte in the same field, so the keyword after it has to tell them apart.
constexpr char kMarker = '\x01';
// Shown once per character of a password value.
constexpr std::string_view kPasswordMask = "\xE2\x80\xA2";  // U+2022 BULLET

bool is_hidden_type(std::string_view value) { return base::equals_ignore_ascii_case(value, "hidden"); }

std::optional<std::string> button_default_label(std::string_view type) {
  if (type == "reset") return std::string("Reset");
  if (type == "submit") return std::string("Submit");
  return std::nullopt;
}

// The prefixed property is read only when the standard one is absent, so a set appearance wins
// whatever its value.
std::optional<std::string_view> appearance_of(const css::ComputedStyle& style) {
  if (auto v = style.get(css::PropertyId::kAppearance)) return v;
  return style.get("-webkit-appearance");
}

// A side that is missing, unreadable, zero or negative becomes 13 px. Relative lengths use em, so
// "1.5em" at a 16 px font gives 24.
float toggle_side(const css::ComputedStyle* style, float em, std::string_view name) {
  if (style)
    if (auto v = style->get(name))
      if (auto px = dimension_px(*v, em); px && *px > 0) return *px;
  return 13.0f;
}

// Accepts "#" and exactly six hex digits, so "#abc" is refused. The result views the caller's
// characters and must not outlive them.
std::optional<std::string_view> valid_hex_colour(std::optional<std::string_view> value) {
  if (!value || value->size() != 7 || (*value)[0] != '#') return std::nullopt;
  for (char c : value->substr(1))
    if (!base::is_ascii_hex(c)) return std::nullopt;
  return value;
}

// An attribute number that is not NaN, else `fallback`.
float number_attr_or(const dom::Document& doc, dom::NodeId node, std::string_view name, float fallback) {
  auto v = attr_number(doc, node, name);
  return v && !std::isnan(*v) ? *v : fallback;
}

// (v - lo) / (hi - lo) clamped into [0, 1]; 0 unless hi > lo, and 0 where
// infinite bounds make the quotient NaN. Worked in double, so the span of two
// huge finite bounds does not overflow.
float unit_fraction(float v, float lo, float hi) {
  // Written as a negation so that equal or reversed bounds, which would divide by zero or flip the
  // sign, both give 0.
  if (!(hi > lo)) return 0;
  // With v 30, lo 20 and hi 120 this is 10 / 100, or 0.1.
  double f = (double{v} - lo) / (double{hi} - lo);
  if (std::isnan(f)) return 0;
  return static_cast<float>(std::clamp(f, 0.0, 1.0) + 0.0);  // + 0 turns -0 into 0
}

std::string marker(std::string_view keyword) {
  std::string out(1, kMarker);
  out += keyword;
  return out;
}

// Exactly four decimals: 0.2500, 1.0000, -1.0000.
std::string fraction_text(float f) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4f", static_cast<double>(f));
  return buf;
}

std::string masked(std::string_view value) {
  std::string out;
  // Counts code points rather than bytes, so a two-byte "é" still gives one bullet.
  for (size_t n = base::utf8_length(value); n > 0; --n) out += kPasswordMask;
  return out;
}

void add_text_child(LayoutBox& box, const std::string& shown, NodeId node) {
  LayoutBox text;
  text.kind = BoxKind::Inline;
  // The caller chooses this key, the control itself or its placeholder pseudo-element, and so
  // whose style the text belongs to.
  text.node = node;
  text.text = collapse_white_space(shown);
  box.children.push_back(std::move(text));
}

void fill_toggle(LayoutBox& box, const dom::Document& doc, dom::NodeId node, const css::ComputedStyle* style,
                 std::string_view type) {
  float fs = 16;
  if (style)
    if (auto v = style->get(css::PropertyId::kFontSize))
      if (auto px = dimension_px(*v, 16)) fs = *px;
  // Both sides resolve against the control's own font size, or 16 px when the style gives none.
  box.intrinsic_size = std::pair{toggle_side(style, fs, "width"), toggle_side(style, fs, "height")};
  // The order of the parts is fixed: keyword, kind, checked digit, then an optional "d". A
  // checked, disabled radio reads "ctlr1d" after the marker byte.
  std::string hint = marker("ctl");
  hint += type == "radio" ? 'r' : 'c';
  hint += doc.has_attribute(node, "checked") ? '1' : '0';
  if (doc.has_attribute(node, "disabled")) hint += 'd';
  box.paint_hint = std::move(hint);
}

void fill_range(LayoutBox& box, const dom::Document& doc, dom::NodeId node) {
  float min = number_attr_or(doc, node, "min", 0);
  float max = number_attr_or(doc, node, "max", 100);
  float v = number_attr_or(doc, node, "value", 50);
  box.intrinsic_size = std::pair{129.0f, 16.0f};
  // A min at or above max needs no repair here, because unit_fraction returns 0 for it.
  box.paint_hint = marker("rng") + fraction_text(unit_fraction(v, min, max));
}

}  // namespace

// Returns false, with the box untouched, for a hidden input alone. box.tag must be set, since it
// is read without a check.
bool fill_text_control_box(LayoutBox& box, const dom::Document& doc, dom::NodeId node, const css::ComputedStyle* style,
                           const css::StyleTable& styles) {
  const auto type_attr = doc.get_attribute(node, "type");
  if (*box.tag == "input" && type_attr && is_hidden_type(*type_attr)) return false;
  auto value = doc.input_value(node);
  // A value of nothing but white space counts as absent, so the placeholder or default label can
  // take its place.
  if (value && base::trim_white_space(*value).empty()) value.reset();
  const std::string type = type_attr ? base::to_ascii_lower(*type_attr) : std::string("text");
  // Default button labels are the control's own text, so reset and submit are kept out of the
  // placeholder style.
  const bool placeholder_style = !value && type != "reset" && type != "submit";

  // The first source that yields text wins: date text, the value (masked for a password), the
  // placeholder attribute, then the button label. A submit button with neither value nor
  // placeholder shows "Submit".
  std::optional<std::string> shown = date_control_text(type, value.value_or(""));
  if (!shown && value) shown = type == "password" ? masked(*value) : std::string(*value);
  if (!shown)
    if (auto placeholder = doc.get_attribute(node, "placeholder")) shown = std::string(*placeholder);
  if (!shown) shown = button_default_label(type);
  if (shown && type != "checkbox" && type != "radio" && type != "range") {
    // Pseudo-elements share the style table with nodes under offset keys. The placeholder key is
    // used only if the table holds it; otherwise the text keeps the control's node and style.
    NodeId key = node + css::kPseudoKeyOffset[css::kPlaceholder];
    add_text_child(box, *shown, placeholder_style && styles.contains(key) ? key : node);
  }

  // Without a style the && stops before the lambda runs, so the dereference inside it is reached
  // only with a style.
  const bool no_appearance = style && [&] {
    auto a = appearance_of(*style);
    return a && base::equals_ignore_ascii_case(base::trim_white_space(*a), "none");
  }();
  if (type == "file") {
    box.intrinsic_size = std::pair{253.0f, 21.0f};
    box.paint_hint = marker("fil");
  } else if (type == "date" || type == "week" || type == "month" || type == "datetime-local") {
    // Only the hint is set for the date and time types; intrinsic_size stays as the caller left
    // it, and the text child carries the content.
    box.paint_hint = marker("cal");
  } else if (type == "time") {
    box.paint_hint = marker("clk");
  } else if (type == "checkbox" || type == "radio") {
    // With appearance none the box gets neither the toggle's natural size nor its hint, which
    // leaves its look to the author's CSS.
    if (!no_appearance) fill_toggle(box, doc, node, style, type);
  } else if (type == "color") {
    auto v = doc.get_attribute(node, "value");
    auto colour = valid_hex_colour(v ? std::optional(base::trim_white_space(*v)) : std::nullopt);
    box.intrinsic_size = std::pair{50.0f, 27.0f};
    // A missing or malformed colour is painted as black, so the hint carries a full
    // seven-character colour in either case.
    box.paint_hint = marker("col") + std::string(colour.value_or("#000000"));
  } else if (type == "range") {
    fill_range(box, doc, node);
  }
  return true;
}

void fill_progress_box(LayoutBox& box, const dom::Document& doc, dom::NodeId node, const css::ComputedStyle* style) {
  float max = number_attr_or(doc, node, "max", 1);
  // Stays -1, written "-1.0000", unless there is a value attribute and a positive max.
  // unit_fraction never goes below 0, so this cannot be mistaken for an empty bar.
  float fraction = -1;
  if (doc.has_attribute(node, "value") && max > 0) {
    float value = number_attr_or(doc, node, "value", 0);
    fraction = unit_fraction(value, 0, max);
  }
  const float f = control_font_size(style);
  // Ten em wide and one em tall: 160 by 16 at a 16 px font.
  box.intrinsic_size = std::pair{10 * f, f};
  box.paint_hint = marker("prg") + fraction_text(fraction);
}

void fill_meter_box(LayoutBox& box, const dom::Document& doc, dom::NodeId node, const css::ComputedStyle* style) {
  const float min = number_attr_or(doc, node, "min", 0);
  // Raising max to min keeps the bounds in order, which std::clamp on the next line requires. With
  // min 5 and max 2 both become 5 and the fraction is 0.
  const float max = std::max(number_attr_or(doc, node, "max", 1), min);
  const float v = std::clamp(number_attr_or(doc, node, "value", 0), min, max);
  const float fraction = unit_fraction(v, min, max);
  const float low = number_attr_or(doc, node, "low", min);
  const float high = number_attr_or(doc, node, "high", max);
  // Halves first, so huge bounds do not overflow to infinity.
  const float optimum = number_attr_or(doc, node, "optimum", min * 0.5f + max * 0.5f);
  // The letter tells how far v lies from the zone holding the optimum: 'g' in it, 'y' one zone
  // away, 'r' two away. With low 30, high 70 and optimum 0, a value of 20 gives 'g', 50 gives 'y'
  // and 80 gives 'r'. An optimum in the middle zone has no zone two steps away, so 'r' cannot
  // occur there.
  char region = 'y';
  if (optimum < low)
    region = v < low ? 'g' : v <= high ? 'y' : 'r';
  else if (optimum > high)
    region = v > high ? 'g' : v >= low ? 'y' : 'r';
  else
    region = low <= v && v <= high ? 'g' : 'y';
  const float f = control_font_size(style);
  box.intrinsic_size = std::pair{5 * f, f};
  box.paint_hint = marker("mtr") + std::string(1, region) + fraction_text(fraction);
}

}  // namespace layout
