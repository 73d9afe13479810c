#pragma once
// Grid track lists ("grid-template-columns", "grid-auto-rows", ...) and the
// sizing of a list of tracks into pixel sizes.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace layout {

enum class TrackKind : std::uint8_t { MinMaxFixed, MinMaxFlex, Fixed, Flex, Auto, MinContent, MaxContent, FitContent };

// One track. MinMaxFixed: a = maximum px, b = minimum px. MinMaxFlex: a =
// factor, b = minimum px. Fixed: a = size px. Flex: a = factor. FitContent:
// a = limit px. Others: 0, 0.
struct TrackSize {
  TrackKind kind = TrackKind::Auto;
  float a = 0;
  float b = 0;
  friend bool operator==(const TrackSize&, const TrackSize&) = default;
};

// No list yields more tracks than this, nested repeat() included, and no count
// of parse_grid_tracks exceeds it.
inline constexpr std::uint64_t kMaxGridTracks = 10000;

// The tracks of a list, repeat() expanded; `reference` is what percentages and
// auto repetition refer to, `gap` the gap between tracks of this axis.
std::vector<TrackSize> parse_track_list(std::string_view text, float reference, float em, float gap);
TrackSize parse_track_size(std::string_view text, float reference, float em);
// How many tracks the list declares (auto repetition counts its list once).
std::uint64_t parse_grid_tracks(std::string_view text);
// Bytes of the first token: up to the first white space outside parentheses.
std::size_t grid_token_len(std::string_view text);
// The text before and after the first comma outside parentheses.
std::optional<std::pair<std::string, std::string>> split_top_level_comma(std::string_view text);

// One size per track: fixed tracks their length, content tracks their hints,
// fr tracks (or, without any, stretched auto tracks) the free space, then one
// proportional shrink towards each track's floor when the tracks overflow.
std::vector<float> size_grid_tracks(std::span<const TrackSize> tracks, float available, float gap,
                                    std::span<const float> hints, std::span<const float> min_hints, bool stretch);
// Sizes `count` tracks of one axis from its template and auto-track texts.
std::vector<float> size_grid_axis(std::optional<std::string_view> template_text,
                                  std::optional<std::string_view> auto_track, std::uint64_t count, float reference,
                                  bool definite, float available, float em, float gap, std::span<const float> content,
                                  bool stretch);
// When the tracks fill `size` to within half a pixel, nudges the last size so
// that start + sizes + gaps lands exactly on start + size in float arithmetic.
void snap_last_track(std::vector<float>& sizes, float start, float gap, float size);

}  // namespace layout
