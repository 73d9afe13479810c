// The snapshot is built from the page's cached style table (styled again
// only when the document or the author style text changed), so a loop of
// reads costs one cascade. Numbers are printed as Chromium prints them:
// six significant digits; colour alphas with the fewest decimals that read
// back as the same byte (CSS Color 4 §15).
#include "dom/computed_style.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/ascii.h"
#include "css/cascade.h"
#include "dom/geometry_members.h"
#include "dom/page_styles.h"
#include "js/builtins.h"
#include "js/object.h"
#include "layout/css_color.h"

namespace js {

namespace {

// The views point at string literals, so the table needs no storage of its own; rows are copied
// into owned strings when used.
struct DefaultRow {
  std::string_view name, value;
};

// Properties scripts commonly read that the cascade leaves unset.
constexpr DefaultRow kDefaults[] = {
    {"visibility", "visible"},         {"position", "static"},      {"opacity", "1"},
    {"z-index", "auto"},               {"overflow", "visible"},     {"background-color", "rgba(0, 0, 0, 0)"},
    {"float", "none"},                 {"box-sizing", "content-box"}, {"text-align", "start"},
    {"white-space", "normal"},         {"pointer-events", "auto"},  {"width", "auto"},
    {"height", "auto"},                {"appearance", "none"},      {"color", "rgb(0, 0, 0)"},
    {"font-size", "16px"},             {"font-weight", "400"},      {"font-style", "normal"},
    {"margin-top", "0px"},             {"margin-right", "0px"},     {"margin-bottom", "0px"},
    {"margin-left", "0px"},            {"padding-top", "0px"},      {"padding-right", "0px"},
    {"padding-bottom", "0px"},         {"padding-left", "0px"},     {"border-top-width", "0px"},
    {"border-right-width", "0px"},     {"border-bottom-width", "0px"}, {"border-left-width", "0px"},
    {"border-top-style", "none"},      {"border-right-style", "none"}, {"border-bottom-style", "none"},
    {"border-left-style", "none"},     {"transform", "none"},       {"cursor", "auto"},
    {"translate", "none"},             {"rotate", "none"},          {"scale", "none"},
};

// The display of an element the cascade gave none, by tag (HTML §15).
std::string_view default_display(std::string_view tag) {
  // Tags are compared exactly, in lower case. A tag found in none of the tests below, such as an
  // unknown or custom one, ends up as "block".
  static constexpr std::string_view kInline[] = {
      "a",    "b",    "i",     "q",      "s",      "u",      "em",     "tt",     "rt",     "rp",     "br",   "img",
      "sub",  "sup",  "kbd",   "var",    "del",    "ins",    "bdo",    "bdi",    "wbr",    "big",    "dfn",  "svg",
      "map",  "span", "code",  "abbr",   "cite",   "time",   "mark",   "samp",   "font",   "ruby",   "data", "area",
      "small", "label", "video", "audio", "embed", "strong", "output", "canvas", "iframe", "object", "picture",
      "noscript"};
  static constexpr std::string_view kNone[] = {"head", "meta", "link", "style", "title", "script"};
  for (std::string_view t : kInline)
    if (t == tag) return "inline";
  for (std::string_view t : kNone)
    if (t == tag) return "none";
  if (tag == "li") return "list-item";
  if (tag == "tr") return "table-row";
  if (tag == "td" || tag == "th") return "table-cell";
  if (tag == "table") return "table";
  if (tag == "input" || tag == "select" || tag == "button" || tag == "textarea") return "inline-block";
  return "block";
}

// Only a plain px value is accepted: "12px" gives 12, while "1em" or "auto" gives nothing.
std::optional<double> px_of(std::string_view text) { return number_with_unit(base::trim_ascii_space(text), "px"); }

// CSS Color 4 §15.1: the alpha with two decimals when that reads back as
// the same byte, else three.
std::string alpha_text(uint8_t alpha) {
  // Alpha 128 is 0.502, rounds to 0.50 and reads back as 128, so two digits do and the text is
  // "0.5". Alpha 127 also rounds to 0.50, which reads back as 128, so it takes three digits:
  // "0.498".
  for (int digits : {2, 3}) {
    const double scale = digits == 2 ? 100 : 1000;
    const double rounded = std::round(alpha / 255.0 * scale) / scale;
    if (digits == 3 || std::lround(rounded * 255) == alpha) {
      char text[16];
      std::snprintf(text, sizeof text, "%.*f", digits, rounded);
      std::string s = text;
      while (!s.empty() && s.back() == '0') s.pop_back();
      // Once the zeros are gone a whole number ends in its point: "0.00" is cut to "0." above and
      // to "0" here.
      if (!s.empty() && s.back() == '.') s.pop_back();
      return s;
    }
  }
  return "0";
}

bool is_color_property(std::string_view name) {
  // Any name containing "color" counts. These properties skip the length conversion and go through
  // the colour step, where a value that does not parse as a colour is left alone.
  return !name.starts_with("--") && (name.find("color") != std::string_view::npos || name == "fill" || name == "stroke");
}

// Length tokens of a value in em, rem or px as px at six significant
// digits; a token inside brackets (calc(), var(), url()) and every other
// token stay as written.
std::string convert_lengths(std::string_view value, double font_size, double root_font_size) {
  // Looking for "em" also finds "rem", so two searches are enough to return values without
  // convertible units unchanged.
  if (value.find("em") == std::string_view::npos && value.find("px") == std::string_view::npos)
    return std::string(value);
  std::string out;
  size_t at = 0;
  int depth = 0;
  while (at < value.size()) {
    const char c = value[at];
    // Depth is updated before the character is copied, so all text within brackets goes through
    // one character at a time. With a 16px font, "calc(1em + 2px) 1em" becomes "calc(1em + 2px)
    // 16px".
    if (c == '(') ++depth;
    if (c == ')' && depth > 0) --depth;
    if (depth > 0 || base::is_ascii_space(c) || c == ',' || c == '/' || c == '(' || c == ')') {
      out += c;
      ++at;
      continue;
    }
    // Commas and slashes end a token as spaces do, so lists and shorthand-like values are
    // converted piece by piece and keep their separators.
    size_t end = at;
    while (end < value.size() && !base::is_ascii_space(value[end]) && value[end] != ',' && value[end] != '/' &&
           value[end] != '(' && value[end] != ')')
      ++end;
    const std::string_view token = value.substr(at, end - at);
    // The units cannot be confused, since "2rem" read as em leaves "2r", which is not a number.
    // With font size 20 and root size 16, "1.5em 0 2rem" becomes "30px 0 32px"; the bare 0 has no
    // unit and stays.
    if (std::optional<double> rem = number_with_unit(token, "rem")) out += px_text(*rem * root_font_size);
    else if (std::optional<double> em = number_with_unit(token, "em")) out += px_text(*em * font_size);
    else if (std::optional<double> px = number_with_unit(token, "px")) out += px_text(*px);
    else out += token;
    at = end;
  }
  return out;
}

bool is_box_side_property(std::string_view name) {
  return name.starts_with("margin-") || name.starts_with("padding-");
}

// Both strings are owned, because the entries are still used after the document borrow and its
// style table reference are gone.
struct Entry {
  std::string name;
  std::string value;
};

// The pointer goes stale as soon as an entry is added to the vector, so use it at once or only
// after the list is complete.
Entry* find_entry(std::vector<Entry>& entries, std::string_view name) {
  for (Entry& e : entries)
    if (e.name == name) return &e;
  return nullptr;
}

double font_size_of(const css::ComputedStyle* style) {
  if (!style) return 16;
  const std::optional<std::string_view> text = style->get("font-size");
  const std::optional<double> px = text ? px_of(*text) : std::nullopt;
  // A missing, negative or non-px font size falls back to 16, so the em conversion always has a
  // usable number.
  return px && *px >= 0 ? *px : 16;
}

// "background-color" as "backgroundColor"; a custom property keeps its name.
std::string camel_case_of(std::string_view name) {
  if (name.starts_with("--")) return std::string(name);
  std::string out;
  out.reserve(name.size());
  bool upper = false;
  for (char c : name) {
    if (c == '-') {
      // A leading dash does not raise the next letter, because nothing has been output yet:
      // "-webkit-mask" becomes "webkitMask".
      upper = !out.empty();
      continue;
    }
    out += upper ? base::ascii_upper(c) : c;
    upper = false;
  }
  return out;
}

// getPropertyValue: the value under the CSS name (ASCII case-insensitive
// but for custom properties), or "".
Completion computed_property_value(const Value& self, const Value* args, size_t argc) {
  std::string name = arg_at(args, argc, 0).to_string();
  if (!name.starts_with("--")) name = base::to_ascii_lower(name);
  // Names starting with two underscores are refused because the same object also carries internal
  // members such as "__names__". Custom properties start with dashes and are not affected.
  std::optional<Value> v = self.is_object() && !name.starts_with("__") ? get_own(self, name) : std::nullopt;
  // Own members that are not strings, such as the numeric "length", are not CSS properties and
  // read as "".
  return Completion::normal(v && v->is_str() ? *v : Value::from_str(""));
}

// item(index): the index-th property name, or "".
Completion computed_item(const Value& self, const Value* args, size_t argc) {
  const double index = arg_at(args, argc, 0).to_number();
  Value names = self.is_object() ? get_member(self, "__names__") : Value();
  // Written as a negation so that NaN is refused along with negative numbers.
  if (!names.is_array() || !(index >= 0)) return Completion::normal(Value::from_str(""));
  const auto& items = names.array_data()->items;
  const double whole = std::trunc(index);
  // The bound is compared as a double before the cast, so infinity or a huge index gives "". An
  // index of 1.7 reads entry 1.
  return Completion::normal(whole < static_cast<double>(items.size()) ? items[static_cast<size_t>(whole)]
                                                                      : Value::from_str(""));
}

}  // namespace

std::optional<double> number_with_unit(std::string_view text, std::string_view unit) {
  if (!text.ends_with(unit)) return std::nullopt;
  text = base::trim_ascii_space(text.substr(0, text.size() - unit.size()));
  // from_chars does not accept a leading plus sign, which CSS numbers may have.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  double v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The whole remainder must be a number, so "2pxpx" fails for px. from_chars also reads "inf" and
  // "nan", which the finite test turns away.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::string px_text(double px) {
  if (!std::isfinite(px)) return "0px";
  // Values this small print as zero, which also keeps a negative zero from coming out as "-0px".
  if (std::fabs(px) < 5e-7) return "0px";
  char text[64];
  // Six significant digits would turn 1234567 into "1.23457e+06", so large values are printed as
  // whole numbers instead. Below the limit, 33.333333 gives "33.3333px".
  if (std::fabs(px) >= 1e6) std::snprintf(text, sizeof text, "%.0f", px);
  else std::snprintf(text, sizeof text, "%.6g", px);
  return std::string(text) + "px";
}

std::optional<std::string> computed_color_text(std::string_view text) {
  const std::string_view trimmed = base::trim_ascii_space(text);
  const std::optional<layout::PackedRgba> color = layout::parse_css_color(trimmed);
  if (!color) return std::nullopt;
  // Red sits in the lowest byte of the packed colour, then green, then blue.
  const unsigned r = *color & 0xff, g = (*color >> 8) & 0xff, b = (*color >> 16) & 0xff;
  const uint8_t a = layout::rgba_alpha(*color);
  char out[64];
  // Full opacity uses the short form; red with alpha 128 prints as "rgba(255, 0, 0, 0.5)".
  if (a == 255) std::snprintf(out, sizeof out, "rgb(%u, %u, %u)", r, g, b);
  else std::snprintf(out, sizeof out, "rgba(%u, %u, %u, %s)", r, g, b, alpha_text(a).c_str());
  return std::string(out);
}

Value make_computed_style(const dom::SharedDocument& shared, size_t node) {
  std::vector<Entry> entries;
  std::optional<size_t> parent;
  bool element = false;
  double font_size = 16;
  {
    // Everything read from the document and the style table happens under this borrow. The layout
    // lookups further down take the shared handle and run after it has ended.
    auto reading = shared->borrow();
    const dom::Document& doc = *reading;
    // For a node that is gone or not an element, entries stays empty and the result is still a
    // full object, with length 0 and both methods.
    element = doc.contains(node) && doc.node(node).is_element();
    if (element) {
      const css::StyleTable& table = page_style_table(shared, doc);
      auto found = table.find(node);
      const css::ComputedStyle* style = found == table.end() ? nullptr : &found->second;
      if (style) {
        std::vector<std::pair<std::string_view, std::string_view>> props = style->iter();
        // Sorting gives item() a repeatable order for the cascaded properties; display, if
        // missing, and the defaults follow them.
        std::sort(props.begin(), props.end());
        entries.reserve(props.size() + std::size(kDefaults) + 1);
        for (const auto& [name, value] : props)
          if (value != css::kGuaranteedInvalid) entries.push_back({std::string(name), std::string(value)});
      }
      font_size = font_size_of(style);
      double root_font_size = 16;
      // rem refers to the root element, found as the first element child of the document node; a
      // doctype or comment before it is passed over.
      for (size_t child : doc.node(doc.root()).children)
        if (doc.node(child).is_element()) {
          auto root_style = table.find(child);
          root_font_size = font_size_of(root_style == table.end() ? nullptr : &root_style->second);
          break;
        }
      // Display is not in the defaults table because its fallback depends on the tag.
      if (!find_entry(entries, "display"))
        entries.push_back({"display", std::string(default_display(doc.node(node).element()->tag))});
      // Only missing names are added, so a cascaded value wins over the default. This also
      // guarantees that width and height entries exist, which the layout step relies on.
      for (const DefaultRow& row : kDefaults)
        if (!find_entry(entries, row.name)) entries.push_back({std::string(row.name), std::string(row.value)});
      // Custom properties keep their text as written, since their value has no known type.
      for (Entry& e : entries)
        if (!e.name.starts_with("--") && !is_color_property(e.name))
          e.value = convert_lengths(e.value, font_size, root_font_size);
      parent = doc.node(node).parent;
    }
  }
  if (element) {
    // Colours, currentcolor being the element's own colour.
    std::string own_color = "rgb(0, 0, 0)";
    // The element's own colour must be settled before the loop, as currentcolor in the other
    // properties takes this text. If it does not parse, they get black.
    if (Entry* c = find_entry(entries, "color"))
      if (std::optional<std::string> text = computed_color_text(c->value)) own_color = c->value = *text;
    for (Entry& e : entries) {
      if (!is_color_property(e.name) || e.name == "color") continue;
      if (base::equals_ignore_ascii_case(base::trim_ascii_space(e.value), "currentcolor")) e.value = own_color;
      else if (std::optional<std::string> text = computed_color_text(e.value)) e.value = *text;
    }
    // Resolved values from layout (CSSOM §6.1): margins and paddings in
    // percent of the containing block's width; width and height the used
    // size of the box that box-sizing names.
    const std::optional<ContentBox> box = content_box_of(shared, node);
    const Entry* display = find_entry(entries, "display");
    // Only a box that is neither absent, none nor inline has its width and height replaced by used
    // sizes; other elements keep the cascaded or default text.
    const bool rendered = box && display && display->value != "none" && display->value != "inline";
    // The parent's content box serves as the containing block. Without one, percentages stay as
    // they are.
    std::optional<ContentBox> container = parent ? content_box_of(shared, *parent) : std::nullopt;
    for (Entry& e : entries)
      if (is_box_side_property(e.name) && container)
        if (std::optional<double> pct = number_with_unit(base::trim_ascii_space(e.value), "%"))
          e.value = px_text(*pct / 100 * container->width);
    if (rendered) {
      const Entry* sizing = find_entry(entries, "box-sizing");
      const bool border_box = sizing && sizing->value == "border-box";
      // The entry is dereferenced without a test because the defaults pass has put width and
      // height in the list. With border-box sizing the reported size includes padding and borders.
      find_entry(entries, "width")->value = px_text(border_box ? box->border_width : box->width);
      find_entry(entries, "height")->value = px_text(border_box ? box->border_height : box->height);
    }
  }
  std::vector<std::pair<std::string, Value>> out;
  // Room for two spellings of each property, the five fixed members below and cssFloat.
  out.reserve(entries.size() * 2 + 6);
  std::vector<Value> names;
  for (Entry& e : entries) {
    // The camel name is made first because e.name is moved from at the end of this iteration.
    std::string camel = camel_case_of(e.name);
    Value v = Value::from_string(std::move(e.value));
    names.push_back(Value::from_string(std::string(e.name)));
    // A single-word name such as "color" is the same in both spellings and must be added only
    // once.
    if (camel != e.name) out.emplace_back(std::move(camel), v);
    // CSSOM §6.7.1: cssFloat is float's attribute.
    if (e.name == "float") out.emplace_back("cssFloat", v);
    out.emplace_back(std::move(e.name), std::move(v));
  }
  out.emplace_back("getPropertyValue", Value::new_native(computed_property_value));
  // The count has to be taken before the next line moves names away.
  out.emplace_back("length", Value::number(static_cast<double>(names.size())));
  out.emplace_back("__names__", Value::new_array(std::move(names)));
  out.emplace_back("item", Value::new_native(computed_item));
  out.emplace_back("__class__", Value::from_str("CSSStyleDeclaration"));
  return Value::object_from_pairs(std::move(out));
}

}  // namespace js
