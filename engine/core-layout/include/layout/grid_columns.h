#pragma once
// The column pass of a grid container: its column tracks sized and placed,
// its gaps, and the named lines of its column template.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/thread_cell.h"
#include "css/cascade.h"
#include "layout/grid_placement.h"
#include "layout/grid_tracks.h"

namespace layout {

struct LayoutBox;

struct GridColumns {
  std::vector<float> positions;  // left edge of each column, in the container's x coordinates
  std::vector<float> widths;
  float column_gap = 0;
  float row_gap = 0;
  std::vector<LineName> line_names;
  std::string track_text;  // the column template without its line names
  bool subgrid = false;    // the columns are a parent grid's
};

// A column template without its [line name] groups, and the names with the
// lines they name.
struct CleanedTemplate {
  std::string text;
  std::vector<LineName> names;
};
CleanedTemplate strip_line_names(std::string_view tmpl);

// A parent grid's columns handed to the subgrid item laid out next.
struct SubgridColumns {
  std::vector<float> positions;
  std::vector<float> widths;
  float column_gap = 0;
};

// The calling thread's subgrid slot; null once the thread is being torn down.
// The column pass takes the record out, so each record is used once.
base::ThreadCell<std::optional<SubgridColumns>>* subgrid_columns_slot();

// Sizes and places the columns of `container` (its x and content width W);
// the lists hold one entry per child in child order.
GridColumns layout_grid(const LayoutBox& container, const css::StyleTable& styles, float em,
                        std::span<const float> max_content, std::span<const float> min_content,
                        std::span<const ItemColumn> placements);

// A grid gap: percentages of `reference`, px, em or a bare number; 0 otherwise.
float resolve_grid_gap(std::optional<std::string_view> value, float reference, float em);

// The trace labels of tracks: px120, fr1.5, auto, minc, maxc, minmax.
std::vector<std::string> track_kind_labels(std::span<const TrackSize> tracks);

}  // namespace layout
