#pragma once
// The per-pixel coverage of each raster kernel, on its own so that tests and
// the GPU passes can evaluate exactly what the kernels store. Every constant,
// sample position and the grouping of every float operation is a contract:
// the library is built without floating-point contraction.
#include <span>

#include "paint/display_item.h"

namespace paint {

// A rounded rectangle as the kernels test pixels against it: the circular
// path when the radii are uniform (straight edges not antialiased), the
// elliptic corner estimate with a one-pixel ramp otherwise.
struct RoundedBox {
  float x = 0, y = 0, w = 0, h = 0;
  bool uniform = false;
  float r = 0;  // the uniform radius
  Radii radii;  // the general path's radii, clamped at 0 and reduced to fit

  static RoundedBox make(const Rect& rect, const Radii& radii);
  // Always the general path (rings, shadows' knockouts).
  static RoundedBox make_general(float x, float y, float w, float h, const Radii& radii);
  float coverage(float px, float py) const;
  // The general path's corner estimate, whatever `uniform` says.
  float general_coverage(float px, float py) const;
  // Signed distance to the box with the corner chosen by quadrant (negative inside).
  float signed_distance(float px, float py) const;
};

// Inside samples (0 to 16) of pixel (col, row) for the polygon, even-odd rule.
int polygon_samples(std::span<const Point> points, int col, int row);

// The ring between the outer box and the one inset by t; coverage 0 means skip.
struct RingShape {
  RoundedBox outer, inner;
  bool has_inner = false;
  static RingShape make(const Rect& rect, const Radii& radii, float t);
  float coverage(float px, float py) const;
};

// Outer shadow coverage a in [0, 1] before the colour (knockout applied).
struct OuterShadowShape {
  RoundedBox box;
  float b = 0.5f;
  bool has_knockout = false;
  RoundedBox knockout;
  static OuterShadowShape make(const Rect& rect, const Radii& radii, float blur, const std::optional<Knockout>& k);
  float coverage(float px, float py) const;
};

struct InsetShadowShape {
  RoundedBox box;
  float b = 0.5f;
  static InsetShadowShape make(const Rect& rect, const Radii& radii, float blur);
  float coverage(float px, float py) const;
};

// Gradient parameters t at a pixel centre.
struct LinearGradientLine {
  float s = 0, c = 1, lo = 0, range = 1;
  static LinearGradientLine make(const Rect& rect, float angle_deg);
  float t(float px, float py) const;
};
struct RadialGradientShape {
  float cx = 0, cy = 0, rx = 1, ry = 1;
  static RadialGradientShape make(const Rect& rect, Point center, Point extent);
  float t(float px, float py) const;
};
struct ConicGradientShape {
  float cx = 0, cy = 0, from_deg = 0;
  static ConicGradientShape make(const Rect& rect, Point center, float from_deg);
  float t(float px, float py) const;
};

}  // namespace paint
