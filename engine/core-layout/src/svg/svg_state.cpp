// Presentation state per element (SVG 2 §13.3 fill and §13.5 stroke
// properties, §16.1 opacity), with the cascade cut down to three sources: the
// "style" attribute, the SVG's own style rules (last rule wins) and the
// presentation attribute (SVG 2 §6.8).
#include "layout/svg_state.h"

#include <algorithm>
#include <cmath>

#include "base/ascii.h"
#include "base/numeric.h"
#include "base/thread_cell.h"
#include "base/unicode.h"
#include "css/length.h"
#include "css/selector.h"
#include "layout/replaced_elements.h"
#include "layout/svg_color.h"
#include "layout/svg_paint.h"
#include "layout/svg_readers.h"

namespace layout {

namespace {

// Each thread has its own rules, so set_svg_style_rules must run on the thread that later reads
// the properties.
thread_local base::ThreadCell<css::Stylesheet> svg_style_rules;

// Limit in bytes on a value after var() replacement; nested variables that repeat each other could
// otherwise multiply the text with each pass.
constexpr size_t kMaxSubstitutedValue = 64 * 1024;
constexpr float kSvgDegToRad = 0.017453292f;

// Walks from the innermost scope outwards and stops at the first hit, so a nearer definition hides
// an outer one. The result is a view into the scope's own string and must not outlive that scope.
std::optional<std::string_view> custom_property(const css::ScopeRef& scope, std::string_view name) {
  const std::string key(name);
  for (const css::CustomPropertyScope* s = scope.get(); s; s = s->parent.get())
    if (auto it = s->vars.find(key); it != s->vars.end()) return std::string_view(it->second);
  return std::nullopt;
}

// One pass over the text: each var() with a closing parenthesis replaced.
std::string substitute_pass(std::string_view text, const css::ScopeRef& scope) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    const size_t at = text.find("var(", i);
    if (at == std::string_view::npos) {
      out.append(text.substr(i));
      break;
    }
    out.append(text.substr(i, at - i));
    // Counting the parentheses finds the one that closes this var(), even when the fallback has
    // its own, as in var(--a, rgb(1, 2, 3)). After the loop j is one past the closing parenthesis.
    size_t depth = 1, j = at + 4;
    for (; j < text.size() && depth > 0; ++j) {
      if (text[j] == '(') ++depth;
      if (text[j] == ')') --depth;
    }
    // An unclosed var( can't be replaced, so the rest of the text is copied as it stands.
    if (depth > 0) {
      out.append(text.substr(at));
      break;
    }
    // The text between the parentheses: for "var(--a, red)" at 0, j is 13 and the 8 characters
    // "--a, red" remain.
    const std::string_view inside = text.substr(at + 4, j - 1 - (at + 4));
    // Only the first comma separates name and fallback; later ones belong to the fallback. A
    // defined variable wins over the fallback, and with neither the var() leaves no text behind.
    const size_t comma = inside.find(',');
    const std::string_view name = base::trim_white_space(inside.substr(0, comma));
    if (auto v = custom_property(scope, name))
      out.append(*v);
    else if (comma != std::string_view::npos)
      out.append(base::trim_white_space(inside.substr(comma + 1)));
    // The cut-short result is still over the limit, which is how substitute_svg_vars recognises it
    // and gives up the value.
    if (out.size() > kMaxSubstitutedValue) return out;
    i = j;
  }
  return out;
}

// The declarations of the element's "style" attribute and its matched style
// rules, read once per element: every property then looks them up.
class SvgPropertyReader {
 public:
  // Gathers both sources up front. The inline pairs are views, so the attribute's text must stay
  // valid as long as the reader, whereas the rule declarations are copied and don't depend on the
  // stylesheet after construction.
  SvgPropertyReader(const dom::Document& doc, dom::NodeId node) : doc_(doc), node_(node) {
    if (auto style = doc.get_attribute(node, "style")) {
      std::string_view rest = *style;
      while (!rest.empty()) {
        const size_t semi = rest.find(';');
        std::string_view piece = rest.substr(0, semi);
        rest = semi == std::string_view::npos ? std::string_view() : rest.substr(semi + 1);
        // The first colon splits name from value, so a value may contain further colons. A piece
        // without one, such as the empty text between two semicolons, is skipped.
        const size_t colon = piece.find(':');
        if (colon == std::string_view::npos) continue;
        inline_.push_back({base::trim_white_space(piece.substr(0, colon)), base::trim_white_space(piece.substr(colon + 1))});
      }
    }
    auto rules = svg_style_rules.borrow();
    for (const css::StyleRule& rule : *rules) {
      const bool matched = std::any_of(rule.selectors.begin(), rule.selectors.end(),
                                       [&](const std::string& s) { return css::matches_selector_text(doc, node, s); });
      if (!matched) continue;
      // Declarations are kept in sheet order, which lets the lookups find the last rule by going
      // backwards.
      for (const css::Declaration& d : rule.declarations) ruled_.emplace_back(d.property, d.value);
    }
  }

  // The first source that has the name decides, in the order style attribute, rules, presentation
  // attribute. If its var() replacement fails, the result is nothing and no weaker source is
  // tried.
  std::optional<std::string> get(std::string_view name) const {
    for (const auto& [n, v] : inline_)
      if (base::equals_ignore_ascii_case(n, name)) return substitute_svg_vars(v);
    for (auto it = ruled_.rbegin(); it != ruled_.rend(); ++it)
      if (base::equals_ignore_ascii_case(it->first, name)) return substitute_svg_vars(it->second);
    if (auto v = doc_.get_attribute(node_, name)) return substitute_svg_vars(*v);
    return std::nullopt;
  }

  // Looks at the matched rules alone and returns the value as written, with var() not replaced.
  std::optional<std::string> rule_value(std::string_view name) const {
    for (auto it = ruled_.rbegin(); it != ruled_.rend(); ++it)
      if (base::equals_ignore_ascii_case(it->first, name)) return it->second;
    return std::nullopt;
  }

 private:
  const dom::Document& doc_;
  dom::NodeId node_;
  std::vector<std::pair<std::string_view, std::string_view>> inline_;
  std::vector<std::pair<std::string, std::string>> ruled_;
};

std::optional<float> trimmed_number(const std::optional<std::string>& v) {
  if (!v) return std::nullopt;
  return css::parse_number(base::trim_white_space(*v));
}

// Expects a lower-case name. A point maps to (a x + c y + e, b x + d y + f). An unknown name or a
// wrong number of arguments falls through to the default matrix, the one parse_svg_transform
// starts from.
Matrix2D svg_transform_function(std::string_view name, const std::vector<float>& n) {
  auto rotation = [](float deg) {
    const float r = deg * kSvgDegToRad;
    return Matrix2D{std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0};
  };
  if (name == "matrix" && n.size() == 6) return {n[0], n[1], n[2], n[3], n[4], n[5]};
  if (name == "translate" && n.size() == 1) return {1, 0, 0, 1, n[0], 0};
  if (name == "translate" && n.size() == 2) return {1, 0, 0, 1, n[0], n[1]};
  if (name == "translatex" && n.size() == 1) return {1, 0, 0, 1, n[0], 0};
  if (name == "translatey" && n.size() == 1) return {1, 0, 0, 1, 0, n[0]};
  if (name == "scale" && n.size() == 1) return {n[0], 0, 0, n[0], 0, 0};
  if (name == "scale" && n.size() == 2) return {n[0], 0, 0, n[1], 0, 0};
  if (name == "scalex" && n.size() == 1) return {n[0], 0, 0, 1, 0, 0};
  if (name == "scaley" && n.size() == 1) return {1, 0, 0, n[0], 0, 0};
  if (name == "rotate" && n.size() == 1) return rotation(n[0]);
  // Rotation about a point: the rightmost matrix acts first, moving the centre to the origin, then
  // comes the turn, then the move back. With rotate(90, 10, 0) the point (20, 0) goes to (10, 0),
  // (0, 10) and finally (10, 10).
  if (name == "rotate" && n.size() == 3)
    return multiply_affine(multiply_affine({1, 0, 0, 1, n[1], n[2]}, rotation(n[0])), {1, 0, 0, 1, -n[1], -n[2]});
  if (name == "skew" && (n.size() == 1 || n.size() == 2))
    return {1, n.size() == 2 ? std::tan(n[1] * kSvgDegToRad) : 0.0f, std::tan(n[0] * kSvgDegToRad), 1, 0, 0};
  if (name == "skewx" && n.size() == 1) return {1, 0, std::tan(n[0] * kSvgDegToRad), 1, 0, 0};
  if (name == "skewy" && n.size() == 1) return {1, std::tan(n[0] * kSvgDegToRad), 0, 1, 0, 0};
  return {};
}

// One argument of the "transform" attribute: a bare number (SVG's own
// syntax, user units and degrees) or, as CSS Transforms 1 §6.1 allows, a CSS
// length or angle: absolute lengths in px (CSS Values 4 §6.2, em at the
// initial 16 px), angles in degrees. None for what does not read
// (percentages and font-relative units other than em among them).
std::optional<float> svg_transform_argument(std::string_view text) {
  struct Unit {
    std::string_view suffix;
    float factor;
  };
  // "grad" before "rad", which it ends with.
  static constexpr Unit kUnits[] = {{"px", 1},           {"in", 96},      {"cm", 96 / 2.54f}, {"mm", 96 / 25.4f},
                                    {"q", 96 / 101.6f},  {"pt", 4 / 3.0f}, {"pc", 16},        {"em", 16},
                                    {"deg", 1},          {"grad", 0.9f},  {"rad", 57.29578f}, {"turn", 360}};
  const std::string low = base::to_ascii_lower(text);
  // The first matching suffix settles the unit, so table order matters: "100grad" gives 100 * 0.9
  // = 90 degrees. "2rem" matches "em", leaves "2r", which isn't a number, and so yields nothing.
  for (const Unit& unit : kUnits) {
    if (!std::string_view(low).ends_with(unit.suffix)) continue;
    auto n = css::parse_number(std::string_view(low).substr(0, low.size() - unit.suffix.size()), false);
    if (!n) return std::nullopt;
    return *n * unit.factor;
  }
  return css::parse_number(low, false);
}

// The arguments between a function's parentheses, cut at white space and at
// commas, each comma between two arguments; none when one does not read or
// a comma has no argument on one side ("rotate(90deg,)").
std::optional<std::vector<float>> svg_transform_arguments(std::string_view text) {
  std::vector<float> out;
  bool comma_pending = false;  // a comma read since the last argument
  size_t start = 0;
  // Running to i == size makes the end of the text act as a last separator, so the final argument
  // needs no code of its own. Empty text gives an empty list, not a failure.
  for (size_t i = 0; i <= text.size(); ++i) {
    const bool comma = i < text.size() && text[i] == ',';
    const bool cut = i == text.size() || comma || base::is_ascii_space(text[i]);
    if (!cut) continue;
    // Runs of separators leave empty pieces, which are skipped here. In "10 , 20" the space ends
    // the 10, the comma then finds no piece and only sets comma_pending, and the 20 clears it.
    if (i > start) {
      auto v = svg_transform_argument(text.substr(start, i - start));
      if (!v) return std::nullopt;
      out.push_back(*v);
      comma_pending = false;
    }
    if (comma) {
      // Refuses a leading comma and two commas in a row, as in "1,,2"; the check after the loop
      // refuses a trailing one.
      if (comma_pending || out.empty()) return std::nullopt;
      comma_pending = true;
    }
    start = i + 1;
  }
  if (comma_pending) return std::nullopt;
  return out;
}

uint8_t scaled_alpha(uint8_t alpha, float factor) {
  return base::saturating_cast<uint8_t>(std::clamp(static_cast<float>(alpha) * std::clamp(factor, 0.0f, 1.0f), 0.0f, 255.0f));
}

}  // namespace

void set_svg_style_rules(css::Stylesheet rules) { *svg_style_rules.borrow_mut() = std::move(rules); }

std::optional<std::string> svg_style_rule_value(const dom::Document& doc, dom::NodeId node, std::string_view name) {
  return SvgPropertyReader(doc, node).rule_value(name);
}

// Each call parses the style attribute and matches every rule again. To read several properties of
// one element, build one SvgPropertyReader, as svg_element_state does.
std::optional<std::string> svg_property(const dom::Document& doc, dom::NodeId node, std::string_view name) {
  return SvgPropertyReader(doc, node).get(name);
}

// Returns nothing only when the replaced text exceeds the size limit. Without a scope the text
// comes back unchanged, var() included.
std::optional<std::string> substitute_svg_vars(std::string_view text) {
  const css::ScopeRef& scope = svg_property_scope();
  if (text.find("var(") == std::string_view::npos || !scope) return std::string(text);
  std::string current(text);
  // A variable's value may itself hold var(), which the next pass replaces. The fixed count ends
  // cycles such as --a and --b naming each other; references nested deeper than four passes stay
  // in the text.
  for (int pass = 0; pass < 4; ++pass) {
    std::string next = substitute_pass(current, scope);
    if (next.size() > kMaxSubstitutedValue) return std::nullopt;
    if (next == current) break;
    current = std::move(next);
  }
  return current;
}

// The product A * B applies B first and then A, so swapping the arguments changes the result. A
// translation by 10 times a scale of 2 maps x to 2x + 10.
Matrix2D multiply_affine(const Matrix2D& A, const Matrix2D& B) {
  return {A.a * B.a + A.c * B.b, A.b * B.a + A.d * B.b, A.a * B.c + A.c * B.d,
          A.b * B.c + A.d * B.d, A.a * B.e + A.c * B.f + A.e, A.b * B.e + A.d * B.f + A.f};
}

Matrix2D parse_svg_transform(std::string_view text) {
  Matrix2D m;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t open = text.find('(', pos);
    // With no further complete "name(...)", reading stops and the functions already multiplied in
    // are kept.
    if (open == std::string_view::npos) break;
    const size_t close = text.find(')', open);
    if (close == std::string_view::npos) break;
    std::string_view before = base::trim_white_space(text.substr(pos, open - pos));
    // Keeps only the last word before the parenthesis, which drops the comma or white space
    // separating it from the previous function.
    const size_t cut = before.find_last_of(" \t\n\r\f,");
    if (cut != std::string_view::npos) before = before.substr(cut + 1);
    const std::string name = base::to_ascii_lower(base::trim_white_space(before));
    auto args = svg_transform_arguments(text.substr(open + 1, close - open - 1));
    // An argument that does not read makes the whole list void (CSS
    // Transforms 1 §6.1: the attribute is then as if absent).
    if (!args) return Matrix2D{};
    // New functions go on the right, so the last one in the list acts on the point first:
    // "translate(10) scale(2)" takes x = 3 to 6 and then to 16.
    m = multiply_affine(m, svg_transform_function(name, *args));
    pos = close + 1;
  }
  return m;
}

std::vector<float> parse_svg_dasharray(std::string_view text) {
  text = base::trim_white_space(text);
  if (text.empty() || base::equals_ignore_ascii_case(text, "none")) return {};
  std::vector<float> dashes;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != ',' && text[i] != ' ') continue;
    if (auto v = parse_svg_length(text.substr(start, i - start)); v && i > start) dashes.push_back(*v);
    start = i + 1;
  }
  if (dashes.size() % 2 == 1) dashes.insert(dashes.end(), dashes.begin(), dashes.end());
  // A list without a positive length, such as "0 0", gives the same empty result as "none".
  if (std::none_of(dashes.begin(), dashes.end(), [](float d) { return d > 0; })) dashes.clear();
  return dashes;
}

SvgPaintState svg_root_state(PackedRgba current_color) {
  SvgPaintState s;
  s.current_color = current_color;
  return s;
}

// Starts from a copy of the parent's state, so whatever the element doesn't set is inherited,
// while transform and opacity build on the parent's values. Callers must work from the root down,
// beginning with svg_root_state.
SvgPaintState svg_element_state(const dom::Document& doc, dom::NodeId node, const SvgPaintState& parent) {
  SvgPaintState s = parent;
  if (auto t = doc.get_attribute(node, "transform")) s.transform = multiply_affine(s.transform, parse_svg_transform(*t));
  const SvgPropertyReader props(doc, node);
  // Must come before fill and stroke, since both resolve their colours against s.current_color. On
  // "color" itself, currentcolor means the inherited value, so nothing changes; an unreadable
  // colour also keeps it.
  if (auto color = props.get("color")) {
    if (!base::equals_ignore_ascii_case(base::trim_white_space(*color), "currentcolor"))
      if (auto c = parse_svg_color(*color, s.current_color)) s.current_color = *c;
  }
  if (auto fill_text = props.get("fill")) {
    const std::string_view fill = base::trim_white_space(*fill_text);
    // Any fill value drops the inherited pattern, and the branches below settle gradient and solid
    // colour, so that a paint from the parent can't linger beside the element's own.
    s.pattern.reset();
    if (fill.starts_with("url(")) {
      s.gradient = resolve_svg_paint_reference(doc, fill);
      if (s.gradient) {
        s.fill.reset();
      } else if (auto pattern = resolve_svg_pattern_reference(doc, fill)) {
        s.pattern = *pattern;
        s.fill.reset();
      } else {
        // When the reference resolves to neither a gradient nor a pattern, the text after the
        // parenthesis is the fallback colour: "url(#g) red" is read as red.
        const size_t close = fill.find(')');
        const std::string_view after = close == std::string_view::npos ? std::string_view() : fill.substr(close + 1);
        s.fill = parse_svg_color(after, s.current_color);
      }
    } else {
      s.gradient.reset();
      s.fill = parse_svg_color(fill, s.current_color);
    }
  }
  if (auto stroke = props.get("stroke")) s.stroke = parse_svg_color(*stroke, s.current_color);
  if (auto cap = props.get("stroke-linecap")) {
    const std::string_view c = base::trim_white_space(*cap);
    s.caps = c == "round" || c == "square";
  }
  if (auto dash = props.get("stroke-dasharray")) s.dashes = parse_svg_dasharray(*dash);
  if (auto width = props.get("stroke-width"))
    if (auto w = parse_svg_length(*width)) s.stroke_width = *w;
  // Any other value sets the flag to false, so "nonzero" undoes an inherited "evenodd".
  if (auto rule = props.get("fill-rule")) s.even_odd = base::trim_white_space(*rule) == "evenodd";
  // Multiplies into the inherited value: 0.5 inside a parent of 0.5 gives 0.25. An unreadable
  // number leaves it alone.
  if (auto o = trimmed_number(props.get("opacity"))) s.opacity *= std::clamp(*o, 0.0f, 1.0f);
  // Has to follow the fill handling, because it scales the alpha of the colour settled there.
  if (auto fo = trimmed_number(props.get("fill-opacity")); fo && s.fill)
    s.fill = with_alpha(*s.fill, scaled_alpha(rgba_alpha(*s.fill), *fo));
  return s;
}

}  // namespace layout
