#pragma once
// Grid containers in block layout: where each item goes in the grid, the
// column tracks a subgrid item is handed, and the shift of placed tracks.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "css/cascade.h"
#include "layout/grid_placement.h"

namespace layout {

struct LayoutBox;

// The cells one item takes: 0-based first row and column, spans at least 1.
struct GridPlacement {
  std::uint64_t row = 0;
  std::uint64_t column = 0;
  std::uint64_t column_span = 1;
  std::uint64_t row_span = 1;
  friend bool operator==(const GridPlacement&, const GridPlacement&) = default;
};

// What the placement of a container's items depends on.
struct GridFlow {
  const GridAreas* areas = nullptr;  // null or at least one row
  std::span<const LineName> line_names;
  std::uint64_t columns = 1;     // columns items are placed in
  std::uint64_t row_hint = 1;    // rows a column flow fills before it moves on
  std::uint64_t row_tracks = 1;  // explicit rows, for negative row lines
  bool column_flow = false;
};

// One placement per item, in item order.
std::vector<GridPlacement> place_grid_items(std::span<const LayoutBox> items, const css::StyleTable& styles,
                                            const GridFlow& flow);
std::vector<GridPlacement> place_grid_items(std::span<const LayoutBox* const> items, const css::StyleTable& styles,
                                            const GridFlow& flow);

// The column hints of the column pass, one per item.
std::vector<ItemColumn> grid_item_placements(std::span<const LayoutBox> items, const css::StyleTable& styles,
                                             const GridAreas* areas, std::uint64_t column_hint);

// Entry i of the result is positions[i] + offset + (first + i) × gap.
std::vector<float> grid_track_offsets(std::span<const float> positions, std::size_t first, float offset, float gap);

// Hands the columns an item spans to the subgrid slot when the item's column
// template is "subgrid"; leaves the slot alone otherwise.
void offer_subgrid_tracks(const LayoutBox& item, const css::StyleTable& styles, std::uint64_t first_column,
                          std::uint64_t span, std::span<const float> positions, std::span<const float> sizes,
                          float gap);

}  // namespace layout
