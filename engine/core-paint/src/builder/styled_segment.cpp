// Border and rule line styles (CSS Backgrounds 3 §4.2 border-style) drawn as
// plain rectangles: dashes, dots, double lines and the two-tone 3D styles.
#include "paint/styled_segment.h"

#include <algorithm>
#include <cmath>

namespace paint {

namespace {

// Draws one straight border or rule segment as SolidRects, choosing the pieces by style name.
// Positions are given across and along the line, and the frame swaps them into x and y, so each
// style is written once for both directions. Dashes and dots are spread evenly over the length,
// double lines take two thin strips, and the 3D styles split the thickness into two tones derived
// from the colour. An unlisted style name draws a solid strip.
struct SegmentFrame {
  DisplayList& out;
  bool horizontal;
  float cross, start;

  void piece(float across, float along, float thickness, float length, Color color) const {
    const Rect r = horizontal ? Rect{start + along, cross + across, length, thickness}
                              : Rect{cross + across, start + along, thickness, length};
    out.push_back(SolidRect{r, color});
  }
};

void paint_dashes(const SegmentFrame& frame, float thickness, float length, float dash, Color color) {
  const float gap = std::max(thickness, 2.0f);
  // The count in double, capped before it becomes an integer.
  const float quotient = (gap + length) / (gap + dash);
  // n dashes need n - 1 gaps, hence the extra gap in the quotient. With thickness 2, dash 4 and
  // length 30, 32 / 6 rounds to 5 dashes, and the spacing becomes (30 - 20) / 4 = 2.5, so the last
  // dash ends exactly at 30. A single dash has no gap, which avoids a division by zero.
  double count = std::max(std::round(static_cast<double>(quotient)), 1.0);
  double d = dash;
  double spacing = count > 1 ? (static_cast<double>(length) - d * count) / (count - 1) : 0.0;
  if (count > kMaxSegmentPieces) {
    // Fewer, proportionally longer dashes and gaps over the same length.
    count = kMaxSegmentPieces;
    // The divisor is the length the capped number of pieces would cover, so scaling dash and gap
    // alike makes them fill the segment again.
    const double scale = static_cast<double>(length) / (count * d + (count - 1) * spacing);
    d *= scale;
    spacing *= scale;
  }
  if (d <= 0 || thickness <= 0) return;
  const int n = static_cast<int>(count);
  const double step = d + spacing;
  // Each start is computed from its index instead of being summed up, so rounding errors do not
  // build up along a long line.
  for (int i = 0; i < n; ++i) {
    frame.piece(0, static_cast<float>(step * i), thickness, static_cast<float>(d), color);
  }
}

}  // namespace

namespace {

bool opaque_black(Color c) { return c.r == 0 && c.g == 0 && c.b == 0 && c.a == 255; }

// Every channel scaled by `f` (its largest channel taken 0.33 down or up).
Color scaled_shade(Color color, float f) {
  // Multiplying by 256 and truncating gives back the same byte at f = 1: 128 becomes 128.5 and is
  // stored as 128, while 255 reaches 256 and is held at 255.
  const auto shade = [f](std::uint8_t c) {
    return static_cast<std::uint8_t>(std::min(std::max(static_cast<float>(c) / 255.0f * f * 256.0f, 0.0f), 255.0f));
  };
  return {shade(color.r), shade(color.g), shade(color.b), color.a};
}

}  // namespace

Color dark_shade(Color color) {
  // Scaling cannot change black, so it gets a fixed grey. Otherwise the largest channel loses
  // 0.33: 200 is 0.784, leaving 0.454, stored as 116. The other channels shrink by the same ratio,
  // and a colour whose largest channel is 0.33 or less turns black.
  if (opaque_black(color)) return {0x54, 0x54, 0x54, 255};
  const float m = static_cast<float>(std::max({color.r, color.g, color.b})) / 255.0f;
  return scaled_shade(color, m == 0 ? 0.0f : std::max((m - 0.33f) / m, 0.0f));
}

Color light_shade(Color color) {
  if (opaque_black(color)) return {0xA8, 0xA8, 0xA8, 255};
  const float m = static_cast<float>(std::max({color.r, color.g, color.b})) / 255.0f;
  // Black that is not fully opaque gets here; it needs a fixed grey because the ratio below would
  // divide by zero. Its alpha is kept.
  if (m == 0) return {0x54, 0x54, 0x54, color.a};
  return scaled_shade(color, std::min(1.0f, m + 0.33f) / m);
}

void paint_styled_segment(DisplayList& out, bool horizontal, float cross, float thickness, float start,
                          float length, Color color, std::string_view style, bool top_or_left, bool current_color) {
  // Infinite or NaN sizes are refused before they can reach the piece count and its conversion to
  // an integer.
  if (!std::isfinite(length) || !std::isfinite(thickness)) return;
  const SegmentFrame frame{out, horizontal, cross, start};
  const auto solid = [&] {
    if (thickness > 0 && length > 0) frame.piece(0, 0, thickness, length, color);
  };
  if (style == "double") {
    // Each line takes a third of the thickness, at least 1px, and the second is set against the
    // far edge: thickness 6 gives 2px lines at 0 and 4.
    const float w = std::roundf(std::max(thickness / 3.0f, 1.0f));
    if (length > 0 && w > 0) {
      frame.piece(0, 0, w, length, color);
      frame.piece(thickness - w, 0, w, length, color);
    }
  } else if (style == "dotted" || style == "dashed") {
    const float dash = style == "dotted" ? std::max(thickness, 1.0f) : std::max(2.0f * thickness, 3.0f);
    // A segment shorter than one dash is filled whole, so short borders do not disappear.
    if (dash > length) {
      solid();
    } else {
      paint_dashes(frame, thickness, length, dash, color);
    }
  } else if (style == "groove" || style == "ridge" || style == "inset" || style == "outset") {
    if (!(length > 0)) return;
    const Color dark = current_color ? Color{0x9A, 0x9A, 0x9A, 255} : dark_shade(color);
    const Color light = current_color ? Color{0xEE, 0xEE, 0xEE, 255} : light_shade(color);
    // Both halves start light and each style darkens what it needs: groove the first, ridge the
    // second, while inset and outset give both halves one tone that depends on the side.
    Color first = light, second = light;
    if (style == "groove") first = dark;
    if (style == "ridge") second = dark;
    if (style == "inset") first = second = top_or_left ? dark : light;
    if (style == "outset") first = second = top_or_left ? light : dark;
    // The first half takes the rounded-up share of an odd thickness: 3 splits into 2 and 1. A
    // thickness of 1 goes entirely to the first, and the cap keeps it from exceeding a segment
    // thinner than 1px.
    const float h = std::min(thickness, std::max(std::roundf(0.5f * thickness), 1.0f));
    if (h > 0) frame.piece(0, 0, h, length, first);
    if (thickness - h > 0) frame.piece(h, 0, thickness - h, length, second);
  } else {
    solid();
  }
}

}  // namespace paint
