#pragma once
// The grid track sizing algorithm of CSS Grid 2 §12: each track's minimum and
// maximum sizing functions, the items' contributions to the tracks they span,
// and base sizes grown through the intrinsic, maximize, flexible and stretch
// steps.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace layout {

enum class MinSizing : std::uint8_t { Fixed, MinContent, MaxContent, Auto };
enum class MaxSizing : std::uint8_t { Fixed, MinContent, MaxContent, Auto, Flex, FitContent };

// One track's sizing functions: `min_px` for a fixed minimum, `max_value` the
// fixed maximum in px, the flex factor or the fit-content() limit.
// `collapsible` marks a track of an auto-fit repetition.
struct TrackFunction {
  MinSizing min = MinSizing::Auto;
  float min_px = 0;
  MaxSizing max = MaxSizing::Auto;
  float max_value = 0;
  bool collapsible = false;
  friend bool operator==(const TrackFunction&, const TrackFunction&) = default;
};

// The tracks of a list, repeat() expanded. Percentages resolve against
// `reference` and read as auto without one (CSS Grid 2 §7.2.1); auto
// repetition fills `reference` when it is given and repeats once otherwise.
std::vector<TrackFunction> parse_track_functions(std::string_view text, std::optional<float> reference, float em,
                                                 float gap);
TrackFunction parse_track_function(std::string_view text, std::optional<float> reference, float em);

// One item as the tracks of one axis see it: the first track and the span,
// its min-content and max-content contributions (outer sizes), its specified
// minimum size as an outer size when it has one, the margins, borders and
// paddings that are its outer size at a zero size, and whether it is a
// scroll container (whose automatic minimum size is zero, CSS Grid 2 §6.6).
struct TrackItem {
  std::size_t start = 0;
  std::size_t span = 1;
  float min_content = 0;
  float max_content = 0;
  std::optional<float> min_size;
  float extras = 0;
  bool scroll_container = false;
  bool sized = false;  // a definite preferred size: its minimum contribution is its min-content one
};

// Whether the item's automatic minimum size is its content-based minimum
// (CSS Grid 2 §6.6): no scroll container, spanning a track with an auto
// minimum and, spanning more than one track, no flexible one.
bool content_minimum_applies(std::span<const TrackFunction> tracks, const TrackItem& item);

// The space the tracks are sized in: the definite content size of the axis,
// or none for a max-content (or, with `min_content`, min-content) constraint;
// the container's minimum and maximum sizes for flexible tracks in an
// indefinite space; whether auto tracks stretch into what is left.
struct TrackSpace {
  std::optional<float> available;
  bool min_content = false;
  std::optional<float> min_size;
  std::optional<float> max_size;
  bool stretch = true;
};

// One used size per track.
std::vector<float> run_track_sizing(std::span<const TrackFunction> tracks, std::span<const TrackItem> items,
                                    float gap, const TrackSpace& space);

}  // namespace layout
