// Grid placement values: line numbers, spans, named lines and template areas.
#include "layout/grid_placement.h"

#include <algorithm>
#include <limits>

#include "base/unicode.h"
#include "layout/block_layout.h"
#include "words/decimal_integer.h"
#include "words/white_space_words.h"

namespace layout {

namespace {

// The number after "span": digits with an optional "+"; anything else is 1,
// 0 becomes 1, and no span exceeds kMaxGridSpan.
std::uint64_t span_after(std::string_view text) {
  // Callers pass what follows the four letters of "span", so the leading blank has to be trimmed
  // before parsing.
  std::uint64_t n = words::parse_unsigned_decimal(base::trim_white_space(text)).value_or(1);
  return std::clamp<std::uint64_t>(n, 1, kMaxGridSpan);
}

// Works in either order without unsigned wrap-around. Equal lines, as in "3 / 3", still give a
// span of 1.
std::uint64_t span_between(std::uint64_t a, std::uint64_t b) {
  std::uint64_t d = a > b ? a - b : b - a;
  return std::clamp<std::uint64_t>(d, 1, kMaxGridSpan);
}

// With duplicate names the first entry wins.
std::optional<std::uint64_t> named_line(std::span<const LineName> names, std::string_view name) {
  for (const LineName& n : names)
    if (n.name == name) return n.line;
  return std::nullopt;
}

// A line as a number, else as the first line of that name.
std::optional<std::uint64_t> number_or_named_line(std::string_view text, std::span<const LineName> names,
                                                  std::uint64_t count) {
  // Numbers are tried first, so a name that reads as a line number is never looked up.
  if (auto n = parse_grid_line_number(text, count)) return n;
  return named_line(names, text);
}

// Takes the leftmost and rightmost column of the name over all rows, which may differ in length.
// The start is zero-based, unlike the one-based lines elsewhere here: in "a a b", a gives start 0
// and span 2.
std::optional<ItemColumn> area_columns(const GridAreas& areas, std::string_view name) {
  std::optional<std::uint64_t> lo, hi;
  for (const auto& row : areas) {
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (row[c] != name) continue;
      if (!lo || c < *lo) lo = c;
      if (!hi || c > *hi) hi = c;
    }
  }
  if (!lo) return std::nullopt;
  return ItemColumn{true, *lo, *hi - *lo + 1};
}

}  // namespace

// `count` is the number of tracks, one less than the number of lines. The result is one-based and
// never 0, which lets callers subtract 1 from it.
std::optional<std::uint64_t> parse_grid_line_number(std::string_view text, std::uint64_t count) {
  auto n = words::parse_signed_decimal(base::trim_white_space(text));
  if (!n || *n == 0) return std::nullopt;
  std::int64_t v = std::clamp<std::int64_t>(*n, -kMaxGridLineNumber, kMaxGridLineNumber);
  if (v > 0) return static_cast<std::uint64_t>(v);
  // Counted from the end: -1 is line count + 1. `count` is held so the sum cannot overflow.
  std::int64_t c = static_cast<std::int64_t>(std::min<std::uint64_t>(count, std::uint64_t{1} << 62));
  std::int64_t line = c + v + 2;
  if (line < 1) return std::nullopt;
  return static_cast<std::uint64_t>(line);
}

GridLine parse_grid_line(std::optional<std::string_view> value, std::uint64_t count) {
  if (!value) return {};
  std::string_view v = base::trim_white_space(*value);
  if (v.empty() || v == "auto") return {};
  std::size_t slash = v.find('/');
  if (slash != std::string_view::npos) {
    std::string_view a = base::trim_white_space(v.substr(0, slash));
    std::string_view b = base::trim_white_space(v.substr(slash + 1));
    auto start = a.starts_with("span") ? std::nullopt : parse_grid_line_number(a, count);
    if (b.starts_with("span")) return {start.has_value(), start.value_or(0), span_after(b.substr(4))};
    auto end = parse_grid_line_number(b, count);
    if (start && end) return {true, std::min(*start, *end), span_between(*start, *end)};
    if (start) return {true, *start, 1};
    return {};
  }
  if (v.starts_with("span")) return {false, 0, span_after(v.substr(4))};
  if (auto n = parse_grid_line_number(v, count)) return {true, *n, 1};
  return {};
}

// Adds line names on top of parse_grid_line, which handles whatever the names do not settle.
GridLine resolve_grid_placement(std::optional<std::string_view> value, std::span<const LineName> line_names,
                                std::uint64_t count) {
  if (!value) return parse_grid_line(std::nullopt, count);
  std::string_view v = base::trim_white_space(*value);
  std::size_t slash = v.find('/');
  if (slash != std::string_view::npos) {
    auto a = number_or_named_line(base::trim_white_space(v.substr(0, slash)), line_names, count);
    auto b = number_or_named_line(base::trim_white_space(v.substr(slash + 1)), line_names, count);
    // Both ends must resolve to lines here. "2 / span 3" does not normally, since "span 3" is no
    // number, and goes on to parse_grid_line.
    if (a && b) return {true, std::min(*a, *b), span_between(*a, *b)};
    return parse_grid_line(value, count);
  }
  // A lone name needs both its "-start" and "-end" lines: for "main", main-start at 2 and main-end
  // at 4 give start 2 and span 2. An end at or before the start gives a span of 1.
  if (!v.empty() && v != "auto" && !parse_grid_line_number(v, count)) {
    std::string name(v);
    auto start = named_line(line_names, name + "-start");
    auto end = named_line(line_names, name + "-end");
    if (start && end)
      return {true, *start, *end > *start ? std::min(*end - *start, kMaxGridSpan) : std::uint64_t{1}};
  }
  return parse_grid_line(value, count);
}

// Each quoted string is one row, and text between strings is skipped. Rows are not checked for
// equal length, so readers must use each row's own size.
GridAreas parse_grid_template_areas(std::string_view text) {
  GridAreas rows;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t open = text.find_first_of("\"'", pos);
    if (open == std::string_view::npos) break;
    std::size_t close = text.find_first_of("\"'", open + 1);
    if (close == std::string_view::npos) break;  // an unterminated string is dropped
    std::vector<std::string> row;
    for (std::string_view name : words::split_white_space(text.substr(open + 1, close - open - 1)))
      row.emplace_back(name);
    // A string holding only white space adds no row.
    if (!row.empty()) rows.push_back(std::move(row));
    // Resuming after the closing quote keeps it from being read as the next opening one.
    pos = close + 1;
  }
  return rows;
}

// Every child gets exactly one entry, so the results line up with `children` by index. A matching
// template area wins over the child's grid-column value.
std::vector<ItemColumn> grid_item_area(std::span<const LayoutBox> children, const css::StyleTable& styles,
                                       const GridAreas* areas, std::uint64_t column_count) {
  std::vector<ItemColumn> out;
  out.reserve(children.size());
  for (const LayoutBox& child : children) {
    const css::ComputedStyle* style = style_of(styles, child);
    if (!style) {
      out.push_back({});
      continue;
    }
    if (areas && !areas->empty()) {
      if (auto area = style->get(css::PropertyId::kGridArea)) {
        if (auto placed = area_columns(*areas, base::trim_white_space(*area))) {
          out.push_back(*placed);
          continue;
        }
      }
    }
    GridLine line = parse_grid_line(style->get(css::PropertyId::kGridColumn), column_count);
    // An explicit start is at least 1, so the shift to zero-based cannot wrap. For an automatic
    // child the default entry is pushed, and a span without a start is not carried over.
    if (line.is_explicit)
      out.push_back({true, line.start - 1, std::max<std::uint64_t>(line.span, 1)});
    else
      out.push_back({});
  }
  return out;
}

}  // namespace layout
