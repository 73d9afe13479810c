// The members of a 2D context read and assigned by script (HTML
// §4.12.5.1): the remembered state with its defaults, the colour and font
// texts, measureText, the gradient and pattern objects, and the natives.
#include <array>
#include <cmath>
#include <cstdio>

#include "base/ascii.h"
#include "base/utf8.h"
#include "canvas2d/canvas_internal.h"
#include "dom/page_styles.h"
#include "js/builtins.h"
#include "js/dom_bindings.h"
#include "js/range_globals.h"
#include "layout/css_color.h"

namespace js {

namespace {

using layout::CanvasCommand;
using K = layout::CanvasCommandKind;

// One row of the default table. A non-null text gives a string default; otherwise the number is
// used, and a negative number stands for the boolean true, so this table cannot express a numeric
// default below zero.
struct StateDefault {
  std::string_view name;
  const char* text;  // null: the number
  double number;
};

// A name listed here is answered by canvas_state_get before canvas_context_member looks for a
// method, so no method name may be added to it.
constexpr StateDefault kStateDefaults[] = {
    {"font", "10px sans-serif", 0},     {"filter", "none", 0},
    {"lineCap", "butt", 0},             {"lineJoin", "miter", 0},
    {"fillStyle", "#000000", 0},        {"strokeStyle", "#000000", 0},
    {"textAlign", "start", 0},          {"direction", "ltr", 0},
    {"lineWidth", nullptr, 1},          {"miterLimit", nullptr, 10},
    {"shadowBlur", nullptr, 0},         {"globalAlpha", nullptr, 1},
    {"shadowColor", "rgba(0, 0, 0, 0)", 0}, {"textBaseline", "alphabetic", 0},
    {"shadowOffsetX", nullptr, 0},      {"shadowOffsetY", nullptr, 0},
    {"lineDashOffset", nullptr, 0},     {"imageSmoothingEnabled", nullptr, -1},
    {"globalCompositeOperation", "source-over", 0},
};

// An empty result means that the name has no default. canvas_context_member relies on that to go
// on to the methods and the remaining properties.
std::optional<Value> state_default(std::string_view name) {
  for (const StateDefault& d : kStateDefaults) {
    if (d.name != name) continue;
    if (d.text) return Value::from_str(d.text);
    // Taken by imageSmoothingEnabled, whose -1 marks a boolean rather than a number.
    if (d.number < 0) return Value::boolean(true);
    return Value::number(d.number);
  }
  return std::nullopt;
}

// The enumerated properties and the words each takes (HTML §4.12.5.1.4,
// §4.12.5.1.5); another word leaves the property as it was.
struct EnumProperty {
  std::string_view name;
  // 26 is the length of the longest list, that of globalCompositeOperation. Shorter lists leave
  // empty entries at the end, which accepted_value has to skip; a longer list needs a larger
  // array.
  std::array<std::string_view, 26> words;
};

constexpr EnumProperty kEnumProperties[] = {
    {"lineCap", {"butt", "round", "square"}},
    {"lineJoin", {"round", "bevel", "miter"}},
    {"textAlign", {"start", "end", "left", "right", "center"}},
    {"textBaseline", {"top", "hanging", "middle", "alphabetic", "ideographic", "bottom"}},
    {"direction", {"ltr", "rtl", "inherit"}},
    {"globalCompositeOperation",
     {"source-over", "source-in", "source-out", "source-atop", "destination-over", "destination-in",
      "destination-out", "destination-atop", "lighter", "copy", "xor", "multiply", "screen", "overlay", "darken",
      "lighten", "color-dodge", "color-burn", "hard-light", "soft-light", "difference", "exclusion", "hue",
      "saturation", "color", "luminosity"}},
};

// The numeric properties: a non-finite value, and for some a value out of
// their range, leaves the property as it was.
enum class NumberRule { Finite, Positive, NonNegative, UnitInterval };
struct NumberProperty {
  std::string_view name;
  NumberRule rule;
};
constexpr NumberProperty kNumberProperties[] = {
    {"lineWidth", NumberRule::Positive},       {"miterLimit", NumberRule::Positive},
    {"shadowBlur", NumberRule::NonNegative},   {"globalAlpha", NumberRule::UnitInterval},
    {"shadowOffsetX", NumberRule::Finite},     {"shadowOffsetY", NumberRule::Finite},
    {"lineDashOffset", NumberRule::Finite},
};

// NaN and the infinities are refused first, whatever the rule, so the cases compare finite numbers
// only. A lineWidth of 0 is refused, a shadowBlur of 0 is accepted, and globalAlpha takes both 0
// and 1 but not 1.5.
bool number_allowed(NumberRule rule, double d) {
  if (!std::isfinite(d)) return false;
  switch (rule) {
    case NumberRule::Finite: return true;
    case NumberRule::Positive: return d > 0;
    case NumberRule::NonNegative: return d >= 0;
    case NumberRule::UnitInterval: return d >= 0 && d <= 1;
  }
  return false;
}

// The alpha byte as the shortest decimal of at most two places.
std::string alpha_text(uint8_t alpha) {
  // Alpha 128 gives 50.196, rounded to 50, so 0.5. Alpha 254 gives 99.6, rounded to 100, and reads
  // as 1 although the colour is not quite opaque.
  const double rounded = std::round(alpha / 255.0 * 100) / 100;
  char text[16];
  std::snprintf(text, sizeof text, "%.2f", rounded);
  std::string s = text;
  while (!s.empty() && s.back() == '0') s.pop_back();
  // The point stops the loop that strips zeros, so the digit before it survives: 0.50 becomes 0.5,
  // and 0.00 becomes first "0." and then 0.
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// The own property tested here is the mark that make_paint sets. Other objects are treated as
// colour text by accepted_value.
bool is_gradient_or_pattern(const Value& v) {
  return v.is_object() && get_own(v, "__canvas_paint__").has_value();
}

Completion add_color_stop(const Value&, const Value*, size_t) { return Completion::normal(Value()); }

// createLinearGradient, createRadialGradient, createConicGradient and
// createPattern: paint objects that fillStyle and strokeStyle keep; the
// replay draws with the colour set before them.
Completion make_paint(std::string_view kind) {
  Value paint = Value::object_from_pairs({{"addColorStop", shared_native(add_color_stop)}});
  // This mark is what lets accepted_value keep the object whole; without it the object would be
  // converted to text and parsed as a colour.
  set_property(paint, "__canvas_paint__", Value::from_str(kind));
  set_property(paint, "__class__", Value::from_str(kind));
  return Completion::normal(std::move(paint));
}
Completion create_gradient(const Value&, const Value*, size_t) { return make_paint("CanvasGradient"); }
Completion create_pattern(const Value&, const Value*, size_t) { return make_paint("CanvasPattern"); }

// The metrics are estimates from the font size alone: each character counted by utf8_length is
// half the size wide, and the size is split 0.8 above and 0.2 below the baseline. Five characters
// at 10px give a width of 25, an ascent of 8 and a descent of 2.
Completion measure_text(const Value& self, const Value* args, size_t argc) {
  float size = 10;
  // The node is asked for only once the receiver is known to be a context. For another receiver,
  // or a font without a positive size, the size stays 10, which matches the default font.
  if (self.is_heap_kind(HeapKind::CanvasCtx))
    if (std::optional<Value> font = canvas_state_get(self.dom_node(), "font"))
      if (CanvasFont f = parse_font_shorthand(font->to_string()); f.size > 0) size = f.size;
  const std::string text = argc >= 1 ? args[0].to_string() : std::string();
  const double s = size, width = static_cast<double>(base::utf8_length(text)) * s * 0.5;
  return Completion::normal(Value::object_from_pairs({
      {"width", Value::number(width)},
      {"actualBoundingBoxLeft", Value::number(0)},
      {"actualBoundingBoxRight", Value::number(width)},
      {"actualBoundingBoxAscent", Value::number(0.8 * s)},
      {"actualBoundingBoxDescent", Value::number(0.2 * s)},
      {"fontBoundingBoxAscent", Value::number(0.8 * s)},
      {"fontBoundingBoxDescent", Value::number(0.2 * s)},
      {"emHeightAscent", Value::number(0.8 * s)},
      {"emHeightDescent", Value::number(0.2 * s)},
      {"alphabeticBaseline", Value::number(0)},
  }));
}

Completion get_transform(const Value&, const Value*, size_t) {
  return Completion::normal(make_dom_matrix({1, 0, 0, 1, 0, 0}));
}
Completion do_nothing(const Value&, const Value*, size_t) { return Completion::normal(Value()); }
Completion answer_false(const Value&, const Value*, size_t) { return Completion::normal(Value::boolean(false)); }
Completion empty_dash(const Value&, const Value*, size_t) { return Completion::normal(Value::new_array({})); }

// Consulted last, after the recording and read-back natives, so a name those already answer never
// reaches this list. Null lets canvas_context_member go on to the plain properties.
NativeFn other_native(std::string_view name) {
  if (name == "measureText") return measure_text;
  if (name == "getTransform") return get_transform;
  if (name == "createLinearGradient" || name == "createRadialGradient" || name == "createConicGradient")
    return create_gradient;
  if (name == "createPattern") return create_pattern;
  if (name == "clip" || name == "arcTo" || name == "reset" || name == "ellipse" || name == "roundRect" ||
      name == "setLineDash")
    return do_nothing;
  if (name == "isPointInPath" || name == "isPointInStroke") return answer_false;
  if (name == "getLineDash") return empty_dash;
  return nullptr;
}

CanvasCommand text_command(K kind, std::string text) {
  CanvasCommand c;
  c.kind = kind;
  c.text = std::move(text);
  return c;
}

CanvasCommand number_command(K kind, float n) {
  CanvasCommand c;
  c.kind = kind;
  c.args[0] = n;
  return c;
}

// The value a property assignment keeps, or none when the assignment is
// ignored (HTML: an invalid value leaves the attribute as it was).
std::optional<Value> accepted_value(std::string_view name, const Value& v) {
  if (name == "fillStyle" || name == "strokeStyle") {
    // A paint object is kept as an object, so reading the property back gives an object and not a
    // colour text.
    if (is_gradient_or_pattern(v)) return v;
    std::optional<std::string> color = canvas_color_text(v.to_string());
    if (!color) return std::nullopt;
    return Value::from_string(std::move(*color));
  }
  // Unlike the two styles, this property has no case for paint objects: whatever is assigned must
  // convert to a text that parses as a colour.
  if (name == "shadowColor") {
    std::optional<std::string> color = canvas_color_text(v.to_string());
    if (!color) return std::nullopt;
    return Value::from_string(std::move(*color));
  }
  for (const NumberProperty& p : kNumberProperties) {
    if (p.name != name) continue;
    // The converted number is what is kept, so a numeric string such as "2.5" reads back as the
    // number 2.5.
    const double d = v.to_number();
    if (!number_allowed(p.rule, d)) return std::nullopt;
    return Value::number(d);
  }
  for (const EnumProperty& p : kEnumProperties) {
    if (p.name != name) continue;
    const std::string word = v.to_string();
    // The empty check keeps an assigned empty string from matching the unused entries of a short
    // list. The comparison is exact, so "Round" is refused where "round" is taken.
    for (std::string_view w : p.words)
      if (!w.empty() && w == word) return Value::from_str(w);
    // Returning here keeps a refused word from reaching the last line, which accepts any value.
    return std::nullopt;
  }
  if (name == "font") {
    const std::string text = v.to_string();
    // A size of zero, as in "0px serif", is refused too. The accepted text is kept as written and
    // parsed again by measure_text and property_command.
    if (parse_font_shorthand(text).size <= 0) return std::nullopt;
    return Value::from_str(text);
  }
  if (name == "imageSmoothingEnabled") return Value::boolean(v.to_boolean());
  // Names without a rule keep whatever is assigned. As remembered state is looked up before the
  // methods, a value assigned to a method's name hides that method on this context.
  return v;
}

// The command an accepted assignment records, for the six properties the
// replay draws with. A colour is recorded as assigned: the text read back
// rounds its alpha to two decimals, the drawing must not.
std::optional<CanvasCommand> property_command(std::string_view name, const Value& kept, const Value& assigned) {
  // The assigned value has already been through resolve_current_color, so the currentColor keyword
  // itself is not recorded.
  if (name == "fillStyle") return text_command(K::SetFillStyle, assigned.to_string());
  if (name == "strokeStyle") return text_command(K::SetStrokeStyle, assigned.to_string());
  if (name == "lineWidth") return number_command(K::SetLineWidth, static_cast<float>(kept.to_number()));
  if (name == "globalAlpha") return number_command(K::SetGlobalAlpha, static_cast<float>(kept.to_number()));
  if (name == "textAlign") return text_command(K::SetTextAlign, kept.to_string());
  if (name == "font") {
    // The family travels as the command's text and the size in pixels as its first argument. "bold
    // 12pt Arial, serif" records "Arial, serif" and 16; the words before the size are dropped.
    CanvasFont f = parse_font_shorthand(kept.to_string());
    CanvasCommand c = text_command(K::SetFont, std::move(f.family));
    c.args[0] = f.size;
    return c;
  }
  // Other properties, such as shadowBlur or lineCap, are only remembered for reading back and add
  // nothing to the list.
  return std::nullopt;
}

}  // namespace

std::optional<std::string> canvas_color_text(std::string_view text) {
  std::optional<layout::PackedRgba> color = layout::parse_css_color_strict(text);
  if (!color) return std::nullopt;
  // Red sits in the lowest byte, then green, then blue. Red 255 with the others 0 gives #ff0000 at
  // alpha 255, and rgba(255, 0, 0, 0.5) at alpha 128.
  const unsigned r = *color & 0xff, g = (*color >> 8) & 0xff, b = (*color >> 16) & 0xff;
  const uint8_t a = layout::rgba_alpha(*color);
  char out[48];
  if (a == 255) std::snprintf(out, sizeof out, "#%02x%02x%02x", r, g, b);
  else std::snprintf(out, sizeof out, "rgba(%u, %u, %u, %s)", r, g, b, alpha_text(a).c_str());
  return std::string(out);
}

// Scans word by word for the first one that reads as a size with a known unit. Words before it are
// skipped unchecked, and everything after it is the family.
CanvasFont parse_font_shorthand(std::string_view text) {
  // CSS Fonts §3.7: [style variant weight stretch] size[/line-height] family.
  CanvasFont out;
  size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && base::is_ascii_space(text[pos])) ++pos;
    size_t end = pos;
    while (end < text.size() && !base::is_ascii_space(text[end])) ++end;
    std::string_view word = text.substr(pos, end - pos);
    pos = end;
    // Style words are passed over here. A numeric weight such as 700 gets through, but it has no
    // unit, so its factor stays 0 and the scan goes on.
    if (word.empty() || !(base::is_ascii_digit(word[0]) || word[0] == '.')) continue;
    const size_t slash = word.find('/');
    // Without a slash the whole word is taken; "12px/1.5" leaves "12px", and the line height is
    // dropped.
    std::string_view size = word.substr(0, slash);
    double factor = 0;
    std::string_view number;
    // Factors turn each unit into pixels at 96 to the inch, so 12pt is 16. Both em and rem count
    // as 10 pixels, the default font's size, not the element's own.
    for (auto [unit, f] : {std::pair<std::string_view, double>{"px", 1}, {"pt", 4.0 / 3}, {"pc", 16}, {"in", 96},
                          {"cm", 96 / 2.54}, {"mm", 96 / 25.4}, {"em", 10}, {"rem", 10}}) {
      if (size.size() > unit.size() && size.ends_with(unit)) {
        number = size.substr(0, size.size() - unit.size());
        factor = f;
        // "2rem" also ends with "em", which would leave "2r" as the number. Going on lets the rem
        // entry replace both number and factor, giving 20.
        if (unit == "em" && number.ends_with('r')) continue;
        break;
      }
    }
    if (factor == 0) continue;
    char* stop = nullptr;
    const std::string digits(number);
    const double n = std::strtod(digits.c_str(), &stop);
    // The whole text before the unit must be a number. A word that fails does not end the parse; a
    // later word may still give the size.
    if (stop != digits.c_str() + digits.size() || !std::isfinite(n) || n < 0) continue;
    out.size = static_cast<float>(n * factor);
    std::string_view family = base::trim_ascii_space(text.substr(pos));
    // A size alone is enough: "12px" gives 12 and sans-serif.
    out.family = family.empty() ? "sans-serif" : std::string(family);
    return out;
  }
  return out;
}

// Defaults are never stored, so restoring a state saved before a property was first assigned makes
// its default show again.
std::optional<Value> canvas_state_get(size_t node, std::string_view name) {
  if (std::optional<Value> v = canvas_state_assigned(node, name)) return v;
  return state_default(name);
}

// The order of the lookups matters: remembered state first, then the natives, then fixed answers.
// That is why an assigned letterSpacing or fontKerning wins over the constants below.
Value canvas_context_member(const Value& context, std::string_view name) {
  const size_t node = context.dom_node();
  if (std::optional<Value> v = canvas_state_get(node, name)) return std::move(*v);
  if (NativeFn fn = canvas_recording_native(name)) return shared_native(fn);
  if (NativeFn fn = canvas_readback_native(name)) return shared_native(fn);
  if (NativeFn fn = other_native(name)) return shared_native(fn);
  if (name == "canvas") return Value::new_dom_node(context.dom_document(), node);
  if (name == "letterSpacing" || name == "wordSpacing") return Value::from_str("0px");
  if (name == "fontKerning") return Value::from_str("auto");
  return Value();
}

namespace {

// HTML §4.12.5.1.9: currentColor in a style is the canvas element's
// computed colour when assigned (black when it has none).
Value resolve_current_color(const Value& context, std::string_view name, const Value& v) {
  if (name != "fillStyle" && name != "strokeStyle" && name != "shadowColor") return v;
  // Only a string can be the keyword; case and surrounding spaces are ignored. Other values pass
  // through unchanged.
  if (!v.is_str() || !base::equals_ignore_ascii_case(base::trim_ascii_space(v.str()), "currentcolor")) return v;
  std::string color = "#000000";
  if (const dom::SharedDocument& doc = context.dom_document()) {
    // The borrow stays open while the style table is read, and the colour found is copied into a
    // string of its own before it ends.
    auto d = doc->borrow();
    // A canvas no longer in the document falls back to black, as does one whose computed colour
    // canvas_color_text cannot parse.
    if (d->contains(context.dom_node())) {
      const css::StyleTable& table = page_style_table(doc, *d);
      if (auto it = table.find(context.dom_node()); it != table.end())
        if (std::optional<std::string_view> c = it->second.get("color"); c && canvas_color_text(*c)) color = *c;
    }
  }
  return Value::from_string(std::move(color));
}

}  // namespace

// Checks the value before changing anything, so a refused assignment leaves both the remembered
// state and the command list as they were.
void canvas_context_store(const Value& context, std::string_view name, const Value& assigned) {
  const size_t node = context.dom_node();
  const Value v = resolve_current_color(context, name, assigned);
  std::optional<Value> kept = accepted_value(name, v);
  if (!kept) return;
  // Takes the kept value and the assigned one, because the colour text in the first has a rounded
  // alpha.
  std::optional<CanvasCommand> command = property_command(name, *kept, v);
  canvas_state_set(node, name, *kept);
  if (command) {
    // The assignment goes into the same list as the drawing calls, so on replay it affects only
    // the drawing recorded after it.
    note_dom_mutation();
    canvas_push_command(context.dom_document(), node, std::move(*command));
  }
}

}  // namespace js
