// Arbitrary text through the grid track-list, line and area readers, checking
// the caps on track counts, line numbers and spans.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "layout/grid_placement.h"
#include "layout/grid_track_algorithm.h"
#include "layout/grid_tracks.h"

// Feeds one text to each grid reader and passes the parsed tracks on to the sizing functions. A
// broken cap or a wrong result count traps, which the fuzzer reports as a crash. The input's
// length also picks options, so the same text padded by a byte can take other paths.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<layout::TrackSize> tracks = layout::parse_track_list(text, 1e30f, 16, 0);
  if (tracks.size() > layout::kMaxGridTracks) __builtin_trap();
  if (layout::parse_grid_tracks(text) > layout::kMaxGridTracks) __builtin_trap();
  // Half as many hints as tracks, rounded down, so sizing also meets tracks that have no hint: 5
  // tracks get 2.
  std::vector<float> hints(tracks.size() / 2, 7.5f);
  std::vector<float> sizes = layout::size_grid_tracks(tracks, 800, 4, hints, hints, size % 2 == 0);
  layout::snap_last_track(sizes, 0.5f, 4, 800);

  // The sizing functions and the full track sizing, with items spanning the
  // tracks in turn, in a definite and an indefinite space.
  std::vector<layout::TrackFunction> functions = layout::parse_track_functions(
      text, size % 3 ? std::optional<float>(800.0f) : std::nullopt, 16, 4);
  if (functions.size() > layout::kMaxGridTracks) __builtin_trap();
  std::vector<layout::TrackItem> items;
  // Spans run from 1 to 5 and may reach past the last track; with size 10, item 3 gets 1 + 31 % 5
  // = 2.
  for (std::size_t i = 0; i < functions.size() && i < 64; ++i)
    items.push_back({i, 1 + (i * 7 + size) % 5, static_cast<float>(i % 13) * 9.0f, static_cast<float>(i % 17) * 11.0f,
                     std::nullopt, 2.0f, i % 4 == 0, i % 3 == 0});
  layout::TrackSpace space;
  // Parity is independent of the size % 3 test above, so a length of 6 pairs an absent parsing
  // base with a definite space.
  if (size % 2 == 0) space.available = 800;
  const std::vector<float> used = layout::run_track_sizing(functions, items, 4, space);
  if (used.size() != functions.size()) __builtin_trap();

  const std::uint64_t count = tracks.size();
  std::vector<layout::LineName> names{{"a", 1}, {"main-start", 2}, {"main-end", 4}};
  for (layout::GridLine line : {layout::parse_grid_line(text, count), layout::resolve_grid_placement(text, names, count)}) {
    if (line.span < 1 || line.span > layout::kMaxGridSpan) __builtin_trap();
    // The upper bound grows with the track count: 3 tracks allow a start up to kMaxGridSpan + 4.
    if (line.is_explicit && (line.start < 1 || line.start > layout::kMaxGridSpan + count + 1)) __builtin_trap();
  }
  if (auto n = layout::parse_grid_line_number(text, count)) {
    if (*n < 1 || *n > layout::kMaxGridSpan + count + 1) __builtin_trap();
  }
  (void)layout::parse_grid_template_areas(text);
  return 0;
}
