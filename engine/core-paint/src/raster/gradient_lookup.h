// The gradient stop lookup (paint::gradient_color_at), inline for the
// gradient kernels' per-pixel loop.
#pragma once

#include <algorithm>
#include <cmath>
#include <span>

#include "paint/canvas.h"

namespace paint::raster {

// Turns a gradient position into a packed colour, red in the low byte and alpha in the high one.
// Positions at or beyond the end stops take their colours; between them the first segment
// containing t is interpolated with premultiplied alpha. `stops` must not be empty.
[[gnu::always_inline]] inline uint32_t color_at(std::span<const GradientStop> stops, float t) {
  const GradientStop& first = stops.front();
  const GradientStop& last = stops.back();
  if (t <= first.position) return pack_color(first.color);
  if (t >= last.position) return pack_color(last.color);
  for (size_t i = 1; i < stops.size(); ++i) {
    const GradientStop& prev = stops[i - 1];
    const GradientStop& cur = stops[i];
    // Where two segments meet at t, the earlier one wins.
    if (!(prev.position <= t && t <= cur.position)) continue;
    const float span = cur.position - prev.position;
    // Nearly coincident stops give the earlier colour instead of dividing by a tiny span.
    const float f = std::fabs(span) < 1e-6f ? 0.0f : (t - prev.position) / span;
    const Color c0 = prev.color, c1 = cur.color;
    // trunc(clamp(v, 0, 255)), NaN giving 0.
    auto channel = [](float v) { return v > 0 ? static_cast<uint32_t>(std::min(v, 255.0f)) : 0u; };
    auto lerp = [f](float a, float b) { return a + f * (b - a); };
    // With both ends opaque, premultiplying would change nothing, so it is skipped.
    if (c0.a == 255 && c1.a == 255) {
      return channel(lerp(c0.r, c1.r)) | channel(lerp(c0.g, c1.g)) << 8 | channel(lerp(c0.b, c1.b)) << 16 |
             uint32_t{255} << 24;
    }
    const float a0 = c0.a, a1 = c1.a;
    const float alpha = lerp(a0, a1);
    // Returns 0, as alpha truncates to zero, and keeps the division below away from tiny values.
    if (alpha <= 0.5f) return channel(alpha) << 24;
    // Halfway from opaque red to transparent blue, alpha is 127.5 and premultiplied red 127.5, so
    // red stays 255 and blue 0.
    auto premul = [&](float v0, float v1) {
      const float p0 = v0 * a0 / 255, p1 = v1 * a1 / 255;
      return channel((p0 + f * (p1 - p0)) * 255 / alpha);
    };
    return premul(c0.r, c1.r) | premul(c0.g, c1.g) << 8 | premul(c0.b, c1.b) << 16 | channel(alpha) << 24;
  }
  // A NaN t fails every comparison above and ends here.
  return pack_color(last.color);
}


}  // namespace paint::raster
