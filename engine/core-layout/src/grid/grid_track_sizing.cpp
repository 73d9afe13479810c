// Sizing a list of grid tracks: fixed lengths, content hints, fr shares and
// stretched auto tracks, then one proportional shrink on overflow.
#include <cmath>
#include <limits>

#include "layout/grid_tracks.h"

namespace layout {

namespace {

// Turns a list of track definitions into used sizes along one axis. size_grid_axis builds the list
// from template text and fallback tracks and hands it to size_grid_tracks. That sums the fixed and
// content demand, shares what is left among fr tracks or, when there are none, among auto tracks,
// and ends with the shrink pass. snap_last_track works separately on sizes already computed. Hints
// pair with tracks by index, and an index past the end of a list reads as zero.
float hint_at(std::span<const float> list, std::size_t i) { return i < list.size() ? list[i] : 0.0f; }

// A fit-content track's size: its max-content size clamped to the limit,
// the limit itself raised to the min-content size.
float fit_content_size(const TrackSize& t, float max_hint, float min_hint) {
  return std::fmin(max_hint, std::fmax(min_hint, t.a));
}

// Flexible kinds claim nothing here, not even the minimum of a MinMaxFlex track, so raising such a
// track to its minimum later can push the sum past the space.
float fixed_demand(const TrackSize& t) {
  if (t.kind == TrackKind::Fixed) return t.a;
  if (t.kind == TrackKind::MinMaxFixed) return std::fmax(t.a, t.b);
  return 0;
}

// A Fixed track's floor is its own size, so it never shrinks; a MinMaxFixed track sized at its
// maximum can fall back to its minimum, b.
float shrink_floor(const TrackSize& t, float min_hint) {
  switch (t.kind) {
    case TrackKind::Fixed: return t.a;
    case TrackKind::MinMaxFixed:
    case TrackKind::MinMaxFlex: return t.b;
    default: return min_hint;
  }
}

// Shrinks every size towards its floor, in proportion to how far it stands above it.
void shrink_overflowing_tracks(std::span<const TrackSize> tracks, float space, std::span<const float> min_hints,
                               std::vector<float>& sizes) {
  float sum = 0;
  for (float s : sizes) sum += s;
  float t = sum - space;
  // The negated test also leaves on NaN, and the small tolerance ignores rounding noise.
  if (!(t > 0.01f)) return;
  float u = 0;
  for (std::size_t i = 0; i < sizes.size(); ++i)
    u += std::fmax(0.0f, sizes[i] - shrink_floor(tracks[i], hint_at(min_hints, i)));
  // With every track at its floor there is nothing to take, and the division below would be by
  // zero.
  if (!(u > 0)) return;
  // The cap keeps tracks from passing their floors. Sizes 60 and 80 with floors 20 and 60 in a
  // space of 110: t is 30, u is 60, v is 0.5, giving 40 and 70.
  float v = std::fmin(t / u, 1.0f);
  for (std::size_t i = 0; i < sizes.size(); ++i)
    sizes[i] = sizes[i] - std::fmax(0.0f, sizes[i] - shrink_floor(tracks[i], hint_at(min_hints, i))) * v;
}

}  // namespace

std::vector<float> size_grid_tracks(std::span<const TrackSize> tracks, float available, float gap,
                                    std::span<const float> hints, std::span<const float> min_hints, bool stretch) {
  const std::size_t n = tracks.size();
  // Must come first: n - 1 below would wrap around for zero tracks.
  if (n == 0) return {};
  float fixed = 0;
  float flex_total = 0;
  float content = 0;
  std::size_t autos = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const TrackSize& t = tracks[i];
    fixed += fixed_demand(t);
    if (t.kind == TrackKind::Flex || t.kind == TrackKind::MinMaxFlex) flex_total += t.a;
    if (t.kind == TrackKind::Auto) ++autos;
    if (t.kind == TrackKind::Auto || t.kind == TrackKind::MaxContent) content += hint_at(hints, i);
    if (t.kind == TrackKind::MinContent) content += hint_at(min_hints, i);
    if (t.kind == TrackKind::FitContent) content += fit_content_size(t, hint_at(hints, i), hint_at(min_hints, i));
  }
  float space = std::fmax(0.0f, available - gap * static_cast<float>(n - 1));
  float free = std::fmax(0.0f, space - fixed - content);
  // With 200 free and tracks of 1fr and 3fr, one fr is 50 and the tracks get 50 and 150.
  float per_fr = flex_total > 0 ? free / flex_total : 0.0f;
  float auto_extra = (flex_total == 0 && autos > 0 && stretch) ? free / static_cast<float>(autos) : 0.0f;
  bool autos_stretch = !(flex_total > 0) && stretch;

  std::vector<float> sizes(n);
  for (std::size_t i = 0; i < n; ++i) {
    const TrackSize& t = tracks[i];
    switch (t.kind) {
      case TrackKind::Fixed: sizes[i] = t.a; break;
      // A track raised to its min hint does not lower the share of the others; the shrink pass
      // absorbs the excess where floors allow.
      case TrackKind::Flex: sizes[i] = std::fmax(per_fr * t.a, hint_at(min_hints, i)); break;
      case TrackKind::Auto: sizes[i] = autos_stretch ? hint_at(hints, i) + auto_extra : hint_at(hints, i); break;
      case TrackKind::MaxContent: sizes[i] = hint_at(hints, i); break;
      case TrackKind::MinContent: sizes[i] = hint_at(min_hints, i); break;
      case TrackKind::FitContent: sizes[i] = fit_content_size(t, hint_at(hints, i), hint_at(min_hints, i)); break;
      case TrackKind::MinMaxFixed: sizes[i] = std::fmax(t.a, t.b); break;
      case TrackKind::MinMaxFlex: sizes[i] = std::fmax(t.b, per_fr * t.a); break;
    }
  }
  shrink_overflowing_tracks(tracks, space, min_hints, sizes);
  return sizes;
}

std::vector<float> size_grid_axis(std::optional<std::string_view> template_text,
                                  std::optional<std::string_view> auto_track, std::uint64_t count, float reference,
                                  bool definite, float available, float em, float gap, std::span<const float> content,
                                  bool stretch) {
  std::vector<TrackSize> tracks;
  if (template_text) tracks = parse_track_list(*template_text, reference, em, gap);
  TrackSize auto_size{TrackKind::Auto, 0, 0};
  if (auto_track) {
    auto list = parse_track_list(*auto_track, reference, em, gap);
    // Only the first size of the auto-track list is used, repeated for each added track.
    if (!list.empty()) auto_size = list.front();
  }
  while (tracks.size() < count) tracks.push_back(auto_size);
  // Being at least 1, this keeps kept - 1 from wrapping; a count of zero still leaves one template
  // track.
  const std::uint64_t kept = count > 0 ? count : 1;
  if (!tracks.empty() && tracks.size() > kept) tracks.resize(kept);

  // Without a definite size the passed available is replaced by the content sum plus gaps.
  if (!definite) {
    float sum = 0;
    for (float c : content) sum += c;
    available = static_cast<float>(kept - 1) * gap + sum;
  }
  std::vector<float> padded(content.begin(), content.end());
  if (padded.size() < tracks.size()) padded.resize(tracks.size(), 0.0f);
  return size_grid_tracks(tracks, available, gap, padded, padded, stretch);
}

void snap_last_track(std::vector<float>& sizes, float start, float gap, float size) {
  const std::size_t n = sizes.size();
  if (n == 0) return;
  float sum = 0;
  for (float s : sizes) sum += s;
  float total = sum + static_cast<float>(n - 1) * gap;
  // Only a total already within half a unit of the target is adjusted.
  if (!(std::fabs(total - size) < 0.5f)) return;
  float last_start = start;
  for (std::size_t i = 0; i + 1 < n; ++i) last_start += sizes[i] + gap;
  const float end = start + size;
  float g = end - last_start;
  // Rounding can make last_start + g miss end, so g moves one representable float at a time, for
  // at most 64 steps.
  for (int step = 0; step < 64 && g > 0 && last_start + g != end; ++step) {
    float toward = last_start + g > end ? -std::numeric_limits<float>::infinity()
                                        : std::numeric_limits<float>::infinity();
    g = std::nextafter(g, toward);
  }
  // Without an exact hit the sizes stay as they were.
  if (last_start + g == end && g > 0) sizes[n - 1] = g;
}

}  // namespace layout
