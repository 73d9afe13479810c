#pragma once
// Where grid items go: "grid-column" / "grid-row" values, named lines and
// "grid-template-areas".
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "css/cascade.h"

namespace layout {

struct LayoutBox;

// Spans and line numbers are held to this many tracks.
inline constexpr std::uint64_t kMaxGridSpan = 10000;
inline constexpr std::int64_t kMaxGridLineNumber = 10000;

// A placement along one axis; `start` (1-based line) is meaningful only when explicit.
struct GridLine {
  bool is_explicit = false;
  std::uint64_t start = 0;
  std::uint64_t span = 1;
  friend bool operator==(const GridLine&, const GridLine&) = default;
};

// A child's column for the column pass: 0-based column and span, or
// (0, 0) when it is placed automatically.
struct ItemColumn {
  bool is_explicit = false;
  std::uint64_t column = 0;
  std::uint64_t span = 0;
  friend bool operator==(const ItemColumn&, const ItemColumn&) = default;
};

// A named line of a track template (line 1 is the leading edge of track 1).
struct LineName {
  std::string name;
  std::uint64_t line = 0;
  friend bool operator==(const LineName&, const LineName&) = default;
};

using GridAreas = std::vector<std::vector<std::string>>;

GridLine parse_grid_line(std::optional<std::string_view> value, std::uint64_t count);
std::optional<std::uint64_t> parse_grid_line_number(std::string_view text, std::uint64_t count);
GridLine resolve_grid_placement(std::optional<std::string_view> value, std::span<const LineName> line_names,
                                std::uint64_t count);
// Rows of cell names; an empty result means no areas.
GridAreas parse_grid_template_areas(std::string_view text);
// One column placement per child, from "grid-area" through `areas` (may be
// null) or else "grid-column".
std::vector<ItemColumn> grid_item_area(std::span<const LayoutBox> children, const css::StyleTable& styles,
                                       const GridAreas* areas, std::uint64_t column_count);

}  // namespace layout
