// Presentational hints (HTML §15.3): legacy attributes turned into style
// properties. "set" replaces a value; "set if absent" keeps one already in the
// map (an earlier hint's, in the cascade, which hands in an empty map and puts
// the hints between the user-agent and the author declarations).
#include "css/presentational_hints.h"

#include <algorithm>
#include <charconv>

#include "base/ascii.h"
#include "base/float_text.h"
#include "base/numeric.h"
#include "cascade/text_field_width.h"
#include "css/length.h"
#include "lib/text_scan.h"

namespace css {

namespace {

void set_if_absent(PropertyMap& props, std::string_view name, std::string value) {
  if (props.find(name) == props.end()) props.emplace(std::string(name), std::move(value));
}

std::string px(float v) { return base::format_f32(v) + "px"; }

// The trimmed value, or nothing when absent or blank.
std::optional<std::string_view> trimmed_value(std::string_view value) {
  std::string_view t = trim(value);
  if (t.empty()) return std::nullopt;
  return t;
}

std::optional<std::string_view> trimmed_attr(const dom::Document& doc, dom::NodeId node, std::string_view name) {
  auto v = doc.get_attribute_exact(node, name);
  if (!v) return std::nullopt;
  return trimmed_value(*v);
}

std::optional<int32_t> parse_i32(std::string_view s) {
  std::string_view digits = s;
  if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) digits.remove_prefix(1);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  int64_t v = 0;
  for (char c : digits) {
    v = v * 10 + (c - '0');
    if (v > int64_t{1} << 32) return std::nullopt;
  }
  if (s[0] == '-') v = -v;
  if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(v);
}

bool is_centered(const dom::Document& doc, dom::NodeId node) {
  auto align = trimmed_attr(doc, node, "align");
  return align && base::equals_ignore_ascii_case(*align, "center");
}

// HTML §15.5.15: a text field's size is a presentational hint for its width,
// converted in the user-agent font of controls here; the cascade converts it
// again in the element's own font where the hint stands.
void text_input_width(const dom::Document& doc, dom::NodeId node, PropertyMap& props) {
  auto type_attr = doc.get_attribute_exact(node, "type");
  std::string type = type_attr ? base::to_ascii_lower(trim(*type_attr)) : std::string("text");
  static constexpr std::string_view kTypes[] = {"tel", "url", "text", "email", "number", "search", "password"};
  if (!one_of(type, kTypes)) return;
  float columns = 20;
  if (auto size = doc.get_attribute_exact(node, "size"))
    if (auto f = parse_number(trim(*size)); f && *f >= 1) columns = *f;
  set_if_absent(props, "width", px(text_field_width(columns, kControlFontSize, kControlFontFamilies)));
}

void replaced_sizes(const dom::Document& doc, dom::NodeId node, PropertyMap& props) {
  for (std::string_view name : {std::string_view("width"), std::string_view("height")}) {
    auto v = trimmed_attr(doc, node, name);
    if (!v) continue;
    bool percent = v->ends_with("%");
    std::string_view number = percent ? v->substr(0, v->size() - 1) : *v;
    if (number.empty() || number.find_first_not_of("0123456789.") != std::string_view::npos) continue;
    set_if_absent(props, name, percent ? std::string(*v) : std::string(*v) + "px");
  }
}

void textarea_size(const dom::Document& doc, dom::NodeId node, PropertyMap& props) {
  auto count = [&](std::string_view name) -> std::optional<float> {
    auto v = doc.get_attribute_exact(node, name);
    if (!v) return std::nullopt;
    auto f = parse_number(trim(*v));
    if (!f || !(*f >= 1)) return std::nullopt;
    return f;
  };
  auto cols = count("cols");
  auto rows = count("rows");
  set_if_absent(props, "width", px(cols ? *cols * 8 + 16 : 176));
  set_if_absent(props, "height", px(rows ? *rows * 15 : 30));
}

// HTML §15.3.6: the sizes 1 to 7 of a font element stand for the keywords
// x-small to xxx-large, written as their px sizes.
constexpr int kFontSizePixels[] = {10, 13, 16, 18, 24, 32, 48};
constexpr std::string_view kFontSizeKeywords[] = {"x-small", "small",    "medium",   "large",
                                                  "x-large", "xx-large", "xxx-large"};

void font_element(const dom::Document& doc, dom::NodeId node, PropertyMap& props) {
  if (auto color = trimmed_attr(doc, node, "color")) set_property(props, "color", legacy_color(*color));
  if (auto size = trimmed_attr(doc, node, "size")) {
    std::optional<int32_t> n;
    if (size->starts_with("-")) {
      if (auto r = parse_i32(trim(size->substr(1)))) n = base::wrapping_sub(3, *r);
    } else if (size->starts_with("+")) {
      if (auto r = parse_i32(trim(size->substr(1)))) n = base::wrapping_add(*r, 3);
    } else {
      n = parse_i32(*size);
    }
    if (n) {
      int clamped = std::clamp(*n, 1, 7);
      set_property(props, "font-size", std::to_string(kFontSizePixels[clamped - 1]) + "px");
    }
  }
  if (auto face = doc.get_attribute_exact(node, "face"); face && !trim(*face).empty())
    set_property(props, "font-family", std::string(*face));
}

// HTML §2.3.4.2: the rules for parsing non-negative integers (leading white
// space, an optional '+', the digits up to the first other character).
std::optional<int64_t> leading_non_negative_integer(std::string_view v) {
  std::size_t i = 0;
  while (i < v.size() && (v[i] == ' ' || v[i] == '\t' || v[i] == '\n' || v[i] == '\f' || v[i] == '\r')) ++i;
  if (i < v.size() && v[i] == '+') ++i;
  if (i >= v.size() || v[i] < '0' || v[i] > '9') return std::nullopt;
  int64_t n = 0;
  for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) n = std::min<int64_t>(n * 10 + (v[i] - '0'), INT32_MAX);
  return n;
}

// HTML §15.3.11: `align` places the rule by its margins, `color` and
// `noshade` draw it solid, and `size` sets its border widths (solid rules)
// or its height less the two inset borders.
void hr_element(const dom::Document& doc, dom::NodeId node, PropertyMap& props) {
  if (auto align = trimmed_attr(doc, node, "align")) {
    const bool left = base::equals_ignore_ascii_case(*align, "left");
    const bool right = base::equals_ignore_ascii_case(*align, "right");
    if (left || right || base::equals_ignore_ascii_case(*align, "center")) {
      set_property(props, "margin-left", left ? "0" : "auto");
      set_property(props, "margin-right", right ? "0" : "auto");
    }
  }
  auto color = doc.get_attribute_exact(node, "color");
  if (color) set_property(props, "color", legacy_color(trim(*color)));
  const bool solid = color || doc.get_attribute_exact(node, "noshade");
  if (solid)
    for (const char* side : {"border-top-style", "border-right-style", "border-bottom-style", "border-left-style"})
      set_property(props, side, "solid");
  auto size_attr = doc.get_attribute_exact(node, "size");
  auto size = size_attr ? leading_non_negative_integer(*size_attr) : std::nullopt;
  if (!size) return;
  if (solid) {
    for (const char* side : {"border-top-width", "border-right-width", "border-bottom-width", "border-left-width"})
      set_property(props, side, px(static_cast<float>(*size) / 2));
  } else if (*size <= 1) {
    set_property(props, "border-bottom-width", "0");
  } else {
    set_property(props, "height", px(static_cast<float>(*size - 2)));
  }
}

std::optional<float> table_border(const dom::Document& doc, dom::NodeId table) {
  auto border = doc.get_attribute_exact(table, "border");
  if (!border) return std::nullopt;
  auto f = parse_number(trim(*border));
  if (!f || !(*f > 0)) return std::nullopt;
  return f;
}

std::optional<dom::NodeId> nearest_table(const dom::Document& doc, dom::NodeId node) {
  for (auto at = doc.parent(node); at; at = doc.parent(*at))
    if (doc.node(*at).is_element() && doc.tag(*at) == "table") return at;
  return std::nullopt;
}

// The table's `rules` value, lower-cased, when it is one HTML knows.
std::optional<std::string> table_rules_value(const dom::Document& doc, dom::NodeId table) {
  auto rules = trimmed_attr(doc, table, "rules");
  if (!rules) return std::nullopt;
  static constexpr std::string_view kRules[] = {"none", "groups", "rows", "cols", "all"};
  std::string lower = base::to_ascii_lower(*rules);
  if (!one_of(lower, kRules)) return std::nullopt;
  return lower;
}

// HTML §15.3.10: the rules of a table are drawn by its cells, 1px wide:
// "rows" on their top and bottom sides, "cols" on their left and right
// ones, "all" on every side; the other sides (and every side under "none"
// and "groups") have none, whatever the table's border attribute gave. The
// rules take the table's border colour, which its rows and row groups
// hand down.
void table_rules_on_cell(const std::string& rules, PropertyMap& props) {
  const bool rows = rules == "rows" || rules == "all";
  const bool cols = rules == "cols" || rules == "all";
  for (std::string_view side : {"top", "right", "bottom", "left"}) {
    const bool drawn = side == "top" || side == "bottom" ? rows : cols;
    const std::string prefix = "border-" + std::string(side);
    set_property(props, prefix + "-width", "1px");
    set_property(props, prefix + "-style", drawn ? "solid" : "none");
    set_property(props, prefix + "-color", "inherit");
  }
}

void table_rules_on_row_or_group(const dom::Document& doc, dom::NodeId node, PropertyMap& props) {
  auto table = nearest_table(doc, node);
  if (!table || !table_rules_value(doc, *table)) return;
  for (std::string_view side : {"border-top-color", "border-right-color", "border-bottom-color", "border-left-color"})
    set_property(props, side, "inherit");
}

void table_cell(const dom::Document& doc, dom::NodeId node, PropertyMap& props) {
  const std::optional<dom::NodeId> table = nearest_table(doc, node);
  if (!table) return;
  float padding = 1;
  if (table_border(doc, *table)) {
    table_border_hint(props, 1);
    padding = 2;
  }
  if (auto cellpadding = doc.get_attribute_exact(*table, "cellpadding"))
    if (auto f = parse_number(trim(*cellpadding))) padding = *f;
  const std::string text = px(padding);
  for (std::string_view side : {"padding-top", "padding-right", "padding-bottom", "padding-left"}) set_property(props, side, text);
  if (auto rules = table_rules_value(doc, *table)) table_rules_on_cell(*rules, props);
}

// HTML §15.3.8: `cellspacing` on a table is its border spacing in pixels.
void table_spacing(const dom::Document& doc, dom::NodeId node, PropertyMap& props) {
  auto spacing = trimmed_attr(doc, node, "cellspacing");
  if (!spacing) return;
  auto f = parse_number(*spacing);
  if (!f || !(*f >= 0)) return;
  set_property(props, "border-spacing", px(*f));
}

// HTML §15.3.10: a `rules` attribute of a known value (none, groups, rows,
// cols, all; any case) puts the table in the collapsing border model with its
// own borders hidden; a `border` attribute draws the frame again afterwards.
void table_rules(const dom::Document& doc, dom::NodeId node, PropertyMap& props) {
  if (!table_rules_value(doc, node)) return;
  set_property(props, "border-collapse", "collapse");
  for (std::string_view side : {"border-top-style", "border-right-style", "border-bottom-style", "border-left-style"})
    set_property(props, side, "hidden");
}

bool is_row_or_group(std::string_view tag) {
  return tag == "tr" || tag == "tbody" || tag == "thead" || tag == "tfoot";
}

// HTML §15.3.8: `valign` is a cell's vertical-align. A cell without one takes
// its row's, then its row group's, as the user-agent sheet's "inherit" on
// cells would carry them down.
void cell_vertical_align(const dom::Document& doc, dom::NodeId node, std::string_view tag, PropertyMap& props) {
  std::optional<dom::NodeId> at = node;
  for (int level = 0; at && level < 3; ++level) {
    const std::string_view here = level == 0 ? tag : doc.tag(*at);
    if (level > 0 && (!doc.node(*at).is_element() || !is_row_or_group(here))) return;
    if (auto valign = trimmed_attr(doc, *at, "valign")) {
      static constexpr std::string_view kVerticals[] = {"top", "middle", "bottom", "baseline"};
      for (std::string_view v : kVerticals)
        if (base::equals_ignore_ascii_case(*valign, v)) {
          set_property(props, "vertical-align", std::string(v));
          return;
        }
      return;
    }
    at = doc.parent(*at);
  }
}

}  // namespace

std::string legacy_color(std::string_view value) {
  std::string_view v = trim(value);
  if (v.size() >= 3 && v.size() <= 6 && v[0] != '#' &&
      std::all_of(v.begin(), v.end(), [](char c) { return base::is_ascii_hex(c); }))
    return "#" + std::string(v);
  return std::string(v);
}

void table_border_hint(PropertyMap& props, float width) {
  for (std::string_view side : {"top", "right", "bottom", "left"}) {
    std::string prefix = "border-" + std::string(side);
    set_property(props, prefix + "-width", px(width));
    set_property(props, prefix + "-style", "solid");
    set_property(props, prefix + "-color", "#808080");
  }
}

namespace {

// The body element: the first body child of the root html element.
std::optional<dom::NodeId> body_element(const dom::Document& doc) {
  for (dom::NodeId top : doc.children(doc.root())) {
    if (!doc.node(top).is_element() || doc.tag(top) != "html") continue;
    for (dom::NodeId child : doc.children(top))
      if (doc.node(child).is_element() && doc.tag(child) == "body") return child;
    return std::nullopt;
  }
  return std::nullopt;
}

// HTML §15.3.4: the body's link attribute colours every element matching
// :link (an a or area element with an href; no link counts as visited here).
void body_link_color(const dom::Document& doc, dom::NodeId node, std::string_view tag, PropertyMap& props) {
  if ((tag != "a" && tag != "area") || !doc.get_attribute(node, "href")) return;
  const auto body = body_element(doc);
  if (!body) return;
  if (auto link = trimmed_attr(doc, *body, "link")) set_property(props, "color", legacy_color(*link));
}

}  // namespace

namespace {

// What an element's tag decides about its hints, read once: one flag per
// group of tags below.
enum HintTag : uint16_t {
  kLinkTag = 1 << 0,      // a, area
  kInputTag = 1 << 1,
  kReplacedTag = 1 << 2,  // img, video, embed, canvas, object, iframe
  kTextareaTag = 1 << 3,
  kCenterTag = 1 << 4,
  kTableTag = 1 << 5,
  kOlTag = 1 << 6,
  kBodyTag = 1 << 7,
  kFontTag = 1 << 8,
  kCellTag = 1 << 9,       // td, th
  kRowGroupTag = 1 << 10,  // tr, tbody, thead, tfoot
  kSizedTag = 1 << 11,     // td, th, hr, col, canvas, colgroup, table
  kImgTag = 1 << 12,
  kHrTag = 1 << 13,
};

// Dispatched on the length and the first letter, so that a tag is compared
// with one or two names at most.
uint16_t hint_tag(std::string_view tag) {
  auto is = [&](std::string_view name, uint16_t flags) -> uint16_t { return tag == name ? flags : 0; };
  if (tag.empty()) return 0;
  switch (tag.size()) {
    case 1: return is("a", kLinkTag);
    case 2:
      switch (tag[0]) {
        case 'o': return is("ol", kOlTag);
        case 'h': return is("hr", kSizedTag | kHrTag);
        case 't': return tag[1] == 'd' || tag[1] == 'h' ? kCellTag | kSizedTag : tag[1] == 'r' ? kRowGroupTag : 0;
        default: return 0;
      }
    case 3:
      switch (tag[0]) {
        case 'i': return is("img", kReplacedTag | kImgTag);
        case 'c': return is("col", kSizedTag);
        default: return 0;
      }
    case 4:
      switch (tag[0]) {
        case 'a': return is("area", kLinkTag);
        case 'b': return is("body", kBodyTag);
        case 'f': return is("font", kFontTag);
        default: return 0;
      }
    case 5:
      switch (tag[0]) {
        case 'i': return is("input", kInputTag);
        case 'v': return is("video", kReplacedTag);
        case 'e': return is("embed", kReplacedTag);
        case 't': return is("table", kTableTag | kSizedTag) | is("tbody", kRowGroupTag) | is("thead", kRowGroupTag) |
                         is("tfoot", kRowGroupTag);
        default: return 0;
      }
    case 6:
      switch (tag[0]) {
        case 'c': return is("canvas", kReplacedTag | kSizedTag) | is("center", kCenterTag);
        case 'o': return is("object", kReplacedTag);
        case 'i': return is("iframe", kReplacedTag);
        default: return 0;
      }
    case 8:
      switch (tag[0]) {
        case 't': return is("textarea", kTextareaTag);
        case 'c': return is("colgroup", kSizedTag);
        default: return 0;
      }
    default: return 0;
  }
}

}  // namespace

std::optional<std::string_view> font_size_hint_keyword(std::string_view px) {
  for (size_t i = 0; i < std::size(kFontSizePixels); ++i)
    if (px == std::to_string(kFontSizePixels[i]) + "px") return kFontSizeKeywords[i];
  return std::nullopt;
}

void presentational_hints(const dom::Document& doc, dom::NodeId node, std::string_view tag, PropertyMap& props) {
  const uint16_t kind = hint_tag(tag);
  if (kind & kLinkTag) body_link_color(doc, node, tag, props);
  if (kind & kInputTag) text_input_width(doc, node, props);
  if (kind & kReplacedTag) replaced_sizes(doc, node, props);
  if (kind & kTextareaTag) textarea_size(doc, node, props);
  // The two attributes every element is read for, in one pass over its
  // attributes (their names are unique).
  std::optional<std::string_view> bgcolor, align;
  if (const dom::ElementData* element = doc.node(node).element())
    for (const dom::Attribute& attribute : element->attrs) {
      const std::string_view name = attribute.name;
      if (name == "bgcolor") bgcolor = trimmed_value(attribute.value);
      if (name == "align") align = trimmed_value(attribute.value);
    }
  if (bgcolor) set_property(props, "background-color", legacy_color(*bgcolor));
  if (kind & kCenterTag) set_if_absent(props, "text-align", "center");
  if (align && base::equals_ignore_ascii_case(*align, "center")) {
    if (kind & kTableTag) {
      set_if_absent(props, "margin-left", "auto");
      set_if_absent(props, "margin-right", "auto");
    } else if (!(kind & kHrTag)) {
      set_if_absent(props, "text-align", "center");
    }
  }
  if (auto parent = doc.parent(node); parent && doc.node(*parent).is_element() &&
                                      (doc.tag(*parent) == "center" || is_centered(doc, *parent))) {
    set_if_absent(props, "margin-left", "auto");
    set_if_absent(props, "margin-right", "auto");
  }
  if (kind & kOlTag) {
    auto type = trimmed_attr(doc, node, "type").value_or("");
    set_property(props, "list-style-type", type == "A"   ? "upper-alpha"
                                  : type == "a" ? "lower-alpha"
                                  : type == "I" ? "upper-roman"
                                  : type == "i" ? "lower-roman"
                                                : "decimal");
  }
  if (kind & kBodyTag)
    if (auto text = trimmed_attr(doc, node, "text")) set_property(props, "color", legacy_color(*text));
  if (kind & kFontTag) font_element(doc, node, props);
  if (kind & kHrTag) hr_element(doc, node, props);
  // A table's align places the table itself (HTML §15.3.9), never its text.
  if (align && (*align == "left" || *align == "right" || *align == "center")) {
    if (kind & kImgTag) return;
    if (!(kind & (kHrTag | kTableTag))) set_property(props, "text-align", std::string(*align));
  }
  if (kind & kCellTag) table_cell(doc, node, props);
  if (kind & (kCellTag | kRowGroupTag)) cell_vertical_align(doc, node, tag, props);
  if (kind & kRowGroupTag) table_rules_on_row_or_group(doc, node, props);
  if (kind & kTableTag) {
    table_spacing(doc, node, props);
    table_rules(doc, node, props);
  }
  if (!(kind & kSizedTag)) return;
  if (kind & kTableTag)
    if (auto border = table_border(doc, node)) table_border_hint(props, *border);
  for (std::string_view name : {std::string_view("width"), std::string_view("height")}) {
    auto v = trimmed_attr(doc, node, name);
    if (!v) continue;
    if (v->ends_with("%")) {
      set_property(props, name, std::string(*v));
      continue;
    }
    std::string_view bare = *v;
    while (bare.ends_with("px")) bare.remove_suffix(2);
    set_property(props, name, std::string(bare) + "px");
  }
}

}  // namespace css
