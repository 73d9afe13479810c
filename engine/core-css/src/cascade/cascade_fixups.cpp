// Inheritance, font-size resolution, keyword resolution of inherited
// properties and the element fix-ups that keep form controls consistent.
#include "cascade/cascade_fixups.h"

#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "base/ascii.h"
#include "base/float_text.h"
#include "cascade/corner_radii.h"
#include "cascade/shared_cell_edges.h"
#include "cascade/text_field_width.h"
#include "css/calc_expression.h"
#include "css/length.h"
#include "css/style_settings.h"
#include "css/value_builders.h"
#include "lib/text_scan.h"

namespace css {

const std::array<std::string_view, 45> INHERITED_PROPERTIES = {
    "color",          "font-size",        "font-family",          "line-height",        "text-align",
    "font-weight",    "font-style",       "text-transform",       "letter-spacing",     "white-space",
    "list-style-type", "visibility",      "direction",            "text-indent",        "word-spacing",
    "font-variant",   "font-stretch",     "list-style-position",  "list-style-image",   "list-style",
    "cursor",         "quotes",           "text-shadow",          "word-break",         "overflow-wrap",
    "word-wrap",      "hyphens",          "tab-size",             "text-align-last",    "caption-side",
    "empty-cells",    "border-collapse",  "border-spacing",       "orphans",            "widows",
    "writing-mode",   "text-orientation", "font-kerning",         "font-variant-numeric", "font-feature-settings",
    "text-rendering", "unicode-bidi",     "pointer-events",       "text-decoration-color", "font-variant-ligatures"};

bool is_inherited_property(std::string_view name) {
  const std::optional<PropertyId> id = find_property_id(name);
  return id && property_info(*id).inherited;
}

namespace {

constexpr float kTolerance = 0.01f;

std::string px_text(float v) { return base::format_f32(v) + "px"; }

std::optional<std::string_view> value_of(const PropertyMap& props, std::string_view name) {
  auto it = props.find(name);
  if (it == props.end()) return std::nullopt;
  return trim(it->second);
}

std::optional<float> px_of(const PropertyMap& props, std::string_view name) {
  auto v = value_of(props, name);
  return v ? px_value(*v) : std::nullopt;
}

float px_or_zero(const PropertyMap& props, std::string_view name) { return px_of(props, name).value_or(0.0f); }

bool appearance_none(const PropertyMap& props) {
  auto v = value_of(props, "appearance");
  if (!v) v = value_of(props, "-webkit-appearance");
  return v && base::equals_ignore_ascii_case(*v, "none");
}

float numeric_attribute(const dom::Document& doc, dom::NodeId node, std::string_view name, float fallback) {
  auto v = doc.get_attribute_exact(node, name);
  if (!v) return fallback;
  auto f = parse_number(trim(*v));
  return f && *f >= 1 ? *f : fallback;
}

float round_half_away(float v) { return std::round(v); }

void textarea_fixups(const dom::Document& doc, dom::NodeId node, const PropertyMap& hints, PropertyMap& props) {
  if (auto sizing = value_of(props, "box-sizing"); sizing && base::equals_ignore_ascii_case(*sizing, "border-box")) {
    float h = px_or_zero(props, "padding-left") + px_or_zero(props, "padding-right") +
              px_or_zero(props, "border-left-width") + px_or_zero(props, "border-right-width");
    float v = px_or_zero(props, "padding-top") + px_or_zero(props, "padding-bottom") +
              px_or_zero(props, "border-top-width") + px_or_zero(props, "border-bottom-width");
    for (auto [name, extra] : {std::pair<std::string_view, float>{"width", h}, {"height", v}}) {
      auto hinted = px_of(hints, name);
      auto own = px_of(props, name);
      if (extra > 0 && hinted && own && std::fabs(*hinted - *own) < kTolerance) set_property(props, name, px_text(*own + extra));
    }
  }
  auto fs = px_of(props, "font-size");
  if (!fs || std::fabs(*fs - kControlFontSize) <= kTolerance) return;
  float cols = numeric_attribute(doc, node, "cols", 20);
  float rows = numeric_attribute(doc, node, "rows", 2);
  float ua[2] = {cols * 8 + 16, rows * 15};
  float scaled[2] = {round_half_away(0.6f * *fs) * cols + 16, round_half_away(1.125f * *fs) * rows};
  std::string_view names[2] = {"width", "height"};
  for (int i = 0; i < 2; ++i) {
    auto own = px_of(props, names[i]);
    if (!own) continue;
    float d = *own - ua[i];
    if (std::fabs(d) < kTolerance) {
      set_property(props, names[i], px_text(std::max(d, 0.0f) + scaled[i]));
    } else if (d > 0 && d < 40) {
      auto hinted = px_of(hints, names[i]);
      if (hinted && std::fabs(*hinted - ua[i]) < kTolerance) set_property(props, names[i], px_text(d + scaled[i]));
    }
  }
}

// Where the size hint gave the width, the size converts in the element's own
// font; a border-box field adds its padding and border to the content width.
void input_fixups(const dom::Document& doc, dom::NodeId node, const PropertyMap& hints, PropertyMap& props) {
  auto hinted = value_of(hints, "width");
  auto own = value_of(props, "width");
  auto fs = px_of(props, "font-size");
  if (!hinted || !own || *hinted != *own || !fs) return;
  const std::string_view families = value_of(props, "font-family").value_or(kControlFontFamilies);
  float width = text_field_width(numeric_attribute(doc, node, "size", 20), *fs, families);
  if (auto sizing = value_of(props, "box-sizing"); sizing && base::equals_ignore_ascii_case(*sizing, "border-box"))
    width += px_or_zero(props, "padding-left") + px_or_zero(props, "padding-right") +
             px_or_zero(props, "border-left-width") + px_or_zero(props, "border-right-width");
  set_property(props, "width", px_text(width));
}

// The block-level form of a display (CSS Display 3 §2.7, CSS 2.2 §9.7's
// table): empty where the display is block-level already or an absent one
// means inline. Internal table displays become block only where
// `internal_to_block` is set, as floats ask.
std::string_view blockified_display(std::string_view d, bool internal_to_block) {
  if (d == "inline" || d == "inline-block" || d == "run-in") return "block";
  if (d == "inline-table") return "table";
  if (d == "inline-flex") return "flex";
  if (d == "inline-grid") return "grid";
  if (internal_to_block && d.starts_with("table-")) return "block";
  return {};
}

// Read first, written only on a change: a shared text stays shared.
void set_blockified_display(PropertyMap& props, bool internal_to_block) {
  const std::string* display = props.value(PropertyId::kDisplay);
  if (display == nullptr) {
    set_property(props, "display", "block");
    return;
  }
  std::string_view to = blockified_display(*display, internal_to_block);
  if (!to.empty()) props.set(PropertyId::kDisplay, to);
}

void blockify_flex_and_grid_items(const ComputedStyle& parent, PropertyMap& props) {
  const std::string* parent_display = parent.props.value(PropertyId::kDisplay);
  if (parent_display == nullptr) return;
  std::string_view pd = trim(*parent_display);
  if (pd != "flex" && pd != "grid" && pd != "inline-flex" && pd != "inline-grid") return;
  if (const std::string* position = props.value(PropertyId::kPosition)) {
    std::string_view p = trim(*position);
    if (p == "fixed" || p == "absolute") return;
  }
  set_blockified_display(props, false);
}

// A float's display takes its block form (CSS 2.2 §9.7): a floated
// inline-block lays out as the block it is, beside the lines.
void blockify_floats(PropertyMap& props) {
  const std::string* f = props.value(PropertyId::kFloat);
  if (f == nullptr) return;
  std::string_view side = trim(*f);
  if (side != "left" && side != "right" && side != "inline-start" && side != "inline-end") return;
  set_blockified_display(props, true);
}

}  // namespace

std::optional<float> px_value(std::string_view value) {
  value = trim(value);
  if (!value.ends_with("px")) return std::nullopt;
  return parse_number(trim(value.substr(0, value.size() - 2)));
}

void apply_inheritance(const ComputedStyle& parent, PropertyMap& props) {
  // By number: the parent's entries are read without a name lookup, their
  // texts are shared, not copied, and the new ones arrive in the map's order.
  for (PropertyId id : kInheritedProperties)
    if (!props.value(id)) props.share_entry(id, parent.props);
}

namespace {

// The elements of `tags` among the children of `parent` after `child`, each
// weighted by `weigh`.
template <typename Weigh>
std::size_t count_after(const dom::Document& doc, dom::NodeId parent, dom::NodeId child,
                        std::initializer_list<std::string_view> tags, Weigh weigh) {
  const std::vector<dom::NodeId>& kids = doc.node(parent).children;
  std::size_t n = 0;
  bool after = false;
  for (dom::NodeId k : kids) {
    if (after && is_element_tag(doc, k, tags)) n += weigh(k);
    if (k == child) after = true;
  }
  return n;
}

// Whether an element of `tags` comes before `child` among the children of `parent`.
bool any_before(const dom::Document& doc, dom::NodeId parent, dom::NodeId child,
                std::initializer_list<std::string_view> tags) {
  for (dom::NodeId k : doc.node(parent).children) {
    if (k == child) return false;
    if (is_element_tag(doc, k, tags)) return true;
  }
  return false;
}

// Whether the cell ends its row: no cell follows it in the row.
bool cell_ends_row(const dom::Document& doc, dom::NodeId cell, dom::NodeId row) {
  return count_after(doc, row, cell, {"td", "th"}, [](dom::NodeId) { return 1; }) == 0;
}

// Whether the cell starts its row: no cell comes before it in the row.
bool cell_starts_row(const dom::Document& doc, dom::NodeId cell, dom::NodeId row) {
  return !any_before(doc, row, cell, {"td", "th"});
}

// Whether the row is the table's first: no row before it in its group, and
// no row or group holding rows before that group in the table.
bool row_starts_table(const dom::Document& doc, dom::NodeId row, dom::NodeId table) {
  auto parent = doc.parent(row);
  if (!parent) return true;
  if (*parent != table && any_before(doc, *parent, row, {"tr"})) return false;
  const dom::NodeId anchor = *parent == table ? row : *parent;
  for (dom::NodeId k : doc.node(table).children) {
    if (k == anchor) return true;
    if (is_element_tag(doc, k, {"tr"})) return false;
    if (is_element_tag(doc, k, {"thead", "tbody", "tfoot"}))
      for (dom::NodeId r : doc.node(k).children)
        if (is_element_tag(doc, r, {"tr"})) return false;
  }
  return true;
}

// Whether the cell reaches the table's last row: its rowspan covers every row
// after its own, in its row group and in the groups after it.
bool cell_ends_column(const dom::Document& doc, dom::NodeId cell, dom::NodeId row, dom::NodeId table) {
  auto rows_in = [&](dom::NodeId group) {
    std::size_t n = 0;
    for (dom::NodeId k : doc.node(group).children) n += is_element_tag(doc, k, {"tr"});
    return n;
  };
  auto parent = doc.parent(row);
  if (!parent) return true;
  const dom::NodeId anchor = *parent == table ? row : *parent;
  std::size_t after = count_after(doc, table, anchor, {"thead", "tbody", "tfoot"}, rows_in) +
                      count_after(doc, table, anchor, {"tr"}, [](dom::NodeId) { return 1; });
  if (*parent != table) after += count_after(doc, *parent, row, {"tr"}, [](dom::NodeId) { return 1; });
  std::size_t rowspan = 1;
  if (auto span = doc.get_attribute(cell, "rowspan"))
    if (auto v = parse_number(trim(*span)); v && *v >= 1) rowspan = *v > 65534 ? 65534 : static_cast<std::size_t>(*v);
  return rowspan > after;
}

}  // namespace

// CSS 2.2 §17.6.2: a collapsed border between two cells is drawn once. The
// cell keeps its top and left sides and gives up its right and bottom ones to
// the neighbours that draw them, except at the table's right and bottom edges,
// which no neighbour draws: there it keeps them, and the table layout takes the
// widest of them with the table's own border for the outer edge.
namespace {

// The style of the cell's nearest table when that table's borders collapse.
const ComputedStyle* collapsing_table_style(const dom::Document& doc, dom::NodeId cell, const StyleTable& table,
                                            dom::NodeId* found = nullptr) {
  for (auto at = doc.parent(cell); at; at = doc.parent(*at)) {
    if (!doc.node(*at).is_element() || doc.tag(*at) != "table") continue;
    auto style = table.find(*at);
    if (style == table.end()) return nullptr;
    auto collapse = style->second.get("border-collapse");
    if (!collapse || trim(*collapse) != "collapse") return nullptr;
    if (found) *found = *at;
    return &style->second;
  }
  return nullptr;
}

}  // namespace

uint8_t collapsed_cell_edges(const dom::Document& doc, dom::NodeId node, std::string_view tag, const StyleTable& table) {
  if (tag != "td" && tag != "th") return kCellNotCollapsed;
  dom::NodeId at = 0;
  if (!collapsing_table_style(doc, node, table, &at)) return kCellNotCollapsed;
  auto row = doc.parent(node);
  const bool in_row = row && is_element_tag(doc, *row, {"tr"});
  uint8_t edges = kCellCollapsed;
  if (in_row && cell_ends_row(doc, node, *row)) edges |= kCellEndsRow;
  if (in_row && cell_ends_column(doc, node, *row, at)) edges |= kCellEndsColumn;
  if (in_row && cell_starts_row(doc, node, *row)) edges |= kCellStartsRow;
  if (in_row && row_starts_table(doc, *row, at)) edges |= kCellStartsColumn;
  return edges;
}

void win_table_edges(const dom::Document& doc, dom::NodeId node, uint8_t edges, const StyleTable& table,
                     PropertyMap& props) {
  if (!(edges & kCellCollapsed)) return;
  const ComputedStyle* table_style = collapsing_table_style(doc, node, table);
  if (!table_style) return;
  const std::pair<CellEdges, std::string_view> sides[] = {
      {kCellStartsColumn, "top"}, {kCellEndsRow, "right"}, {kCellEndsColumn, "bottom"}, {kCellStartsRow, "left"}};
  for (const auto& [edge, side] : sides) {
    if (!(edges & edge)) continue;
    const CellSide theirs = read_cell_side(table_style->props, side);
    const CellSide own = read_cell_side(props, side);
    const auto their_px = cell_side_px(theirs), own_px = cell_side_px(own);
    if (theirs.style != "hidden" && !(their_px && own_px && *their_px > *own_px)) continue;
    const std::string prefix = std::string("border-").append(side).append("-");
    set_property(props, prefix + "width", theirs.width.empty() ? std::string("medium") : theirs.width);
    set_property(props, prefix + "style", theirs.style);
    if (!theirs.color.empty()) set_property(props, prefix + "color", theirs.color);
  }
}

void collapse_cell_borders(uint8_t edges, PropertyMap& props) {
  if (!(edges & kCellCollapsed)) return;
  if (!(edges & kCellEndsRow)) {
    set_property(props, "border-right-width", "0");
    set_property(props, "border-right-style", "none");
  }
  if (!(edges & kCellEndsColumn)) {
    set_property(props, "border-bottom-width", "0");
    set_property(props, "border-bottom-style", "none");
  }
}

namespace {

thread_local float font_size_viewport_width = 0;

// The bases a font size's calc() resolves against (CSS Fonts 4 §2.5: em and
// % are the parent's size).
struct FontSizeBases {
  float parent;
  float root;
  float viewport_width;
  float viewport_height;
};

std::optional<float> font_size_unit_px(float number, std::string_view unit, const void* context) {
  const FontSizeBases& b = *static_cast<const FontSizeBases*>(context);
  if (unit == "px") return number;
  if (auto absolute = unit_to_px(number, unit)) return absolute;
  if (unit == "em" || unit == "%") return number * b.parent / (unit == "%" ? 100.0f : 1.0f);
  if (unit == "rem") return number * b.root;
  if (unit == "vw") return number * b.viewport_width / 100.0f;
  if (unit == "vh") return number * b.viewport_height / 100.0f;
  if (unit == "vmin") return number * std::fmin(b.viewport_width, b.viewport_height) / 100.0f;
  if (unit == "vmax") return number * std::fmax(b.viewport_width, b.viewport_height) / 100.0f;
  return std::nullopt;
}

bool starts_math_function(std::string_view v) {
  for (std::string_view name : {"calc(", "min(", "max(", "clamp("})
    if (v.size() > name.size() && base::equals_ignore_ascii_case(v.substr(0, name.size()), name)) return true;
  return false;
}

}  // namespace

void set_font_size_viewport(float width) { font_size_viewport_width = width; }

void resolve_font_size(PropertyMap& props, const ComputedStyle& parent, float root_font_size) {
  const SharedText* own = props.shared_text(PropertyId::kFontSize);
  if (own == nullptr) return;
  // The parent's own text (an inherited size) was resolved already, to a px
  // text or to nothing, and reads back the same whatever the parent's size.
  if (const SharedText* theirs = parent.props.shared_text(PropertyId::kFontSize);
      theirs != nullptr && theirs->identity() == own->identity())
    return;
  const std::string* text = own->get();
  float parent_size = 16;
  if (auto p = parent.get(PropertyId::kFontSize))
    if (auto v = px_value(*p)) parent_size = *v;
  std::string_view v = trim(*text);
  struct Keyword {
    std::string_view name;
    float size;
  };
  static constexpr Keyword kKeywords[] = {{"0", 0},       {"xx-small", 9}, {"x-small", 10}, {"small", 13},
                                          {"medium", 16}, {"large", 18},   {"x-large", 24}, {"xx-large", 32},
                                          {"initial", 16}};
  std::optional<float> size;
  for (const Keyword& k : kKeywords)
    if (v == k.name) size = k.size;
  auto number_before = [&](size_t unit) { return parse_number(trim(v.substr(0, v.size() - unit))); };
  if (size) {
  } else if (v == "smaller") {
    size = parent_size * 0.83f;
  } else if (v == "larger") {
    size = parent_size * 1.2f;
  } else if (v == "inherit" || v == "unset") {
    size = parent_size;
  } else if (starts_math_function(v)) {
    const FontSizeBases bases{parent_size, root_font_size, font_size_viewport_width,
                              viewport_height_for(font_size_viewport_width)};
    size = eval_calc_expression(v, font_size_unit_px, &bases);
    // An expression of the wrong type, a negative or a NaN size is invalid:
    // the size stays the inherited one.
    if (!size || !(*size >= 0)) size = parent_size;
  } else if (v.ends_with("px")) {
    size = number_before(2);
  } else if (v.size() >= 3 && v.ends_with("rem")) {
    if (auto n = number_before(3)) size = *n * root_font_size;
  } else if (v.ends_with("em")) {
    if (auto n = number_before(2)) size = *n * parent_size;
  } else if (v.ends_with("%")) {
    if (auto n = number_before(1)) size = *n / 100 * parent_size;
  } else {
    size = parse_length(v);
  }
  // Written only when it changes: an inherited or declared text that is
  // already the px text stays shared.
  if (!size) return;
  std::string px = px_text(*size);
  if (px != *text) props.set(PropertyId::kFontSize, std::move(px));
}

void resolve_line_height(PropertyMap& props, const ComputedStyle& parent, float root_font_size) {
  const SharedText* own = props.shared_text(PropertyId::kLineHeight);
  if (own == nullptr) return;
  // An inherited text is the parent's, resolved already.
  if (const SharedText* theirs = parent.props.shared_text(PropertyId::kLineHeight);
      theirs != nullptr && theirs->identity() == own->identity())
    return;
  const std::string_view v = trim(*own->get());
  auto number_before = [&](size_t unit) { return parse_number(trim(v.substr(0, v.size() - unit))); };
  float font_size = 16;
  if (auto fs = props.value(PropertyId::kFontSize))
    if (auto px = px_value(*fs)) font_size = *px;
  std::optional<float> length;
  if (v.size() >= 2 && v.ends_with('%')) {
    if (auto n = number_before(1)) length = *n / 100 * font_size;
  } else if (v.size() >= 4 && v.ends_with("rem")) {
    if (auto n = number_before(3)) length = *n * root_font_size;
  } else if (v.size() >= 3 && v.ends_with("em")) {
    if (auto n = number_before(2)) length = *n * font_size;
  }
  if (length) props.set(PropertyId::kLineHeight, px_text(*length));
}

namespace {

// The absolute-size keywords from xx-small to xxx-large, and their sizes in
// px for a medium of 16px and, standards and quirks mode, of 13px (the
// monospace default).
constexpr std::string_view kAbsoluteSizes[] = {"xx-small", "x-small",  "small",    "medium",
                                               "large",    "x-large",  "xx-large", "xxx-large"};
constexpr float kMediumSizes[] = {9, 10, 13, 16, 18, 24, 32, 48};
constexpr float kMonospaceSizes[] = {9, 10, 12, 13, 16, 20, 26, 39};
constexpr float kQuirksMonospaceSizes[] = {9, 9, 10, 13, 16, 20, 26, 40};

}  // namespace

FontSizeOrigin apply_monospace_font_size(PropertyMap& props, std::optional<std::string_view> declared,
                                         FontSizeOrigin parent, bool quirks) {
  FontSizeOrigin own = parent;
  const std::string* family = props.value(PropertyId::kFontFamily);
  own.monospace = family != nullptr && base::equals_ignore_ascii_case(trim(*family), "monospace");
  bool keyword = false;
  if (declared) {
    std::string v = base::to_ascii_lower(trim(*declared));
    if (v == "initial") v = "medium";
    for (size_t i = 0; i < std::size(kAbsoluteSizes); ++i)
      if (v == kAbsoluteSizes[i]) {
        keyword = true;
        own.keyword = static_cast<int8_t>(i);
      }
    const bool inherited = v == "inherit" || v == "unset";
    const bool relative =
        v == "smaller" || v == "larger" || v.ends_with('%') || (v.ends_with("em") && !v.ends_with("rem"));
    if (keyword) {
      own.absolute = false;
    } else if (relative) {
      own.keyword = -1;
    } else if (!inherited) {
      own.absolute = true;
      own.keyword = -1;
    }
  }
  auto size = props.find(std::string_view("font-size"));
  if (own.absolute || size == props.end()) return own;
  auto px = px_value(size->second);
  if (!px) return own;
  if (own.keyword >= 0 && (keyword || own.monospace != parent.monospace)) {
    const float* sizes = !own.monospace ? kMediumSizes : quirks ? kQuirksMonospaceSizes : kMonospaceSizes;
    if (std::string text = px_text(sizes[own.keyword]); text != size->second) size->second = std::move(text);
  } else if (own.monospace != parent.monospace) {
    constexpr float kMonospaceScale = 13.0f / 16.0f;
    size->second = px_text(own.monospace ? *px * kMonospaceScale : *px / kMonospaceScale);
  }
  return own;
}

namespace {

// The text with each plain "<number>em" length in it turned into px at
// `em` px an em: a length's computed value is absolute (CSS Values 4
// §6.1.1), so what an element inherits is its parent's em, not its own.
// Nothing when no token changes; lengths inside functions stay as written.
std::optional<std::string> em_lengths_in_px(std::string_view text, float em) {
  if (text.find("em") == std::string_view::npos) return std::nullopt;
  std::string out;
  bool changed = false;
  for (const std::string& token : split_value_tokens(text)) {
    if (!out.empty()) out += ' ';
    std::string_view t = token;
    std::optional<float> n;
    if (t.size() > 2 && t.ends_with("em") && !t.ends_with("rem")) n = parse_number(t.substr(0, t.size() - 2), false);
    if (n) {
      out += px_text(*n * em);
      changed = true;
    } else {
      out += token;
    }
  }
  if (!changed) return std::nullopt;
  return out;
}

float font_size_px(const PropertyMap& props) {
  const std::string* size = props.value(PropertyId::kFontSize);
  return size ? px_value(*size).value_or(16.0f) : 16.0f;
}

// The inherited properties whose values are lengths that may be in em:
// settled here so that children inherit this element's em.
constexpr PropertyId kInheritedLengths[] = {PropertyId::kTextIndent, PropertyId::kLetterSpacing,
                                            PropertyId::kWordSpacing, PropertyId::kBorderSpacing};

void settle_inherited_em_lengths(const ComputedStyle& parent, PropertyMap& props) {
  for (PropertyId id : kInheritedLengths) {
    const std::string* own = props.value(id);
    if (own == nullptr || own->find("em") == std::string::npos) continue;
    // A text the parent holds too was inherited, and was settled there.
    if (const std::string* theirs = parent.props.value(id); theirs && *theirs == *own) continue;
    if (auto px = em_lengths_in_px(*own, font_size_px(props))) props.set(id, std::move(*px));
  }
}

}  // namespace

void apply_element_fixups(const dom::Document& doc, dom::NodeId node, std::string_view tag,
                          const PropertyMap& hint_snapshot, const ComputedStyle& parent, PropertyMap& props) {
  if (tag == "select" && appearance_none(props)) {
    auto left = props.find(std::string_view("padding-left"));
    auto right = props.find(std::string_view("padding-right"));
    if (left != props.end() && left->second == "4px" && right != props.end() && trim(right->second) == "16px")
      for (std::string_view side : {"padding-left", "padding-right", "padding-top", "padding-bottom"}) set_property(props, side, "0");
  }
  // The keywords are rare: find them in one pass over the map (read by
  // position, which leaves shared texts shared), then settle the
  // inherited properties among them (each independently). An inherited
  // value shares the parent's text.
  // "inherit" takes the parent's computed value for every property (CSS
  // Cascade 4 §7.3.1), "unset" is "inherit" on an inherited property and
  // "initial" on the others, and "initial" leaves no entry (the readers'
  // initial value). A parent's length in em comes in px at the parent's em.
  std::vector<PropertyId> keyworded;
  for (std::size_t pos = 0; pos < props.size(); ++pos) {
    const std::string& value = props.text_at(pos);
    // Only a text starting with one of the keywords' first letters or with
    // white space (ASCII or not) can trim to one.
    if (value.empty()) continue;
    if (const char c = value.front(); c != 'i' && c != 'u' && !is_ascii_white_space_byte(c) && static_cast<unsigned char>(c) < 0x80)
      continue;
    std::string_view v = trim(value);
    if (v == "inherit" || v == "unset" || v == "initial")
      if (auto id = find_property_id(props.name_at(pos))) keyworded.push_back(*id);
  }
  for (PropertyId id : keyworded) {
    std::string_view v = trim(*props.value(id));
    const bool inherited = property_info(id).inherited;
    const bool takes_parents = v == "inherit" || (v == "unset" && inherited);
    if (const std::string* theirs = parent.props.value(id); takes_parents && theirs) {
      // An inherited property's text was settled at the parent already.
      auto px = inherited ? std::nullopt : em_lengths_in_px(*theirs, font_size_px(parent.props));
      if (px) {
        props.set(id, std::move(*px));
      } else {
        props.share_entry(id, parent.props);
      }
    } else {
      props.erase(property_name(id));
    }
  }
  join_corner_radii(props);
  settle_inherited_em_lengths(parent, props);
  if (tag == "textarea") textarea_fixups(doc, node, hint_snapshot, props);
  if (tag == "input") input_fixups(doc, node, hint_snapshot, props);
  if (tag == "select" && !appearance_none(props)) set_property(props, "line-height", "normal");
  blockify_flex_and_grid_items(parent, props);
  blockify_floats(props);
}

}  // namespace css
