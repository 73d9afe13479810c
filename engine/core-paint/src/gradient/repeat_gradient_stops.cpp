// Tiling of repeating gradients (CSS Images 3 §3.5): the stop pattern is
// written out period by period so the rasteriser never wraps positions.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

#include "base/numeric.h"
#include "gradient/open_stop_positions.h"
#include "paint/gradient_stops.h"

namespace paint {

namespace {

// Saturated at the 32-bit limits (NaN 0), then widened so that ±1 stays defined.
std::int64_t repeat_period_index(double v) { return base::saturating_cast<std::int32_t>(v); }

}  // namespace

std::vector<GradientStop> repeat_gradient_stops(const std::vector<StopSpec>& stops, float line_length) {
  if (stops.empty()) return {};
  const float divisor = std::max(line_length, 1.0f);
  std::vector<std::optional<float>> pos(stops.size());
  for (std::size_t i = 0; i < stops.size(); ++i) {
    if (stops[i].kind == StopKind::Length) pos[i] = stops[i].value / divisor;
    if (stops[i].kind == StopKind::Fraction) pos[i] = stops[i].value;
  }
  fill_open_stop_positions(pos);

  std::vector<float> resolved(pos.size());
  for (std::size_t i = 0; i < pos.size(); ++i) resolved[i] = *pos[i];
  const float g = std::fmax(resolved.back() - resolved.front(), 0.0001f);
  // A pattern starting off the line is moved by whole periods to start in
  // [0, g): the same picture, and copies that reach [0, 1].
  const float first_raw = resolved.front();
  if (std::isfinite(first_raw) && std::isfinite(g) && (first_raw < 0 || first_raw > 1)) {
    const double shift = std::floor(static_cast<double>(first_raw) / g) * static_cast<double>(g);
    for (float& p : resolved) p = static_cast<float>(static_cast<double>(p) - shift);
  }
  const float first = resolved.front();
  const std::int64_t lo = repeat_period_index(std::floor((0.0f - first) / g)) - 1;
  const std::int64_t hi = repeat_period_index(std::ceil((1.0f - first) / g)) + 1;

  std::vector<GradientStop> out;
  out.reserve(static_cast<std::size_t>(hi - lo + 1) * stops.size());
  for (std::int64_t l = lo; l <= hi; ++l) {
    const float offset = static_cast<float>(l) * g;
    for (std::size_t i = 0; i < stops.size(); ++i) out.push_back({resolved[i] + offset, stops[i].color});
  }
  // NaN positions sort last, so the order stays a strict weak one.
  const auto key = [](float p) { return std::isnan(p) ? std::numeric_limits<float>::infinity() : p; };
  std::stable_sort(out.begin(), out.end(),
                   [&](const GradientStop& x, const GradientStop& y) { return key(x.position) < key(y.position); });
  return out;
}

}  // namespace paint
