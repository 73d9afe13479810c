#include <cmath>
#include <vector>

#include "base/numeric.h"
#include "paint/text_raster.h"

namespace paint {

void place_glyph_rows(const GlyphBitmap& g, float pen, float baseline, bool italic, bool subpixel, float gain,
                      GlyphRowReceiver& receiver) {
  if (g.width == 0 || g.height == 0) return;
  const float slant = italic ? 0.21f : 0.0f;
  const float top = baseline - (static_cast<float>(g.ymin) + static_cast<float>(g.height));
  const float left = glyph_left_edge(g, pen);
  const GlyphRowWindow window = receiver.window();
  std::vector<uint8_t> out;
  for (uint32_t k = 0; k < g.height; ++k) {
    const float row_y = static_cast<float>(k) + top;
    // floor, not trunc: a row just above the canvas (−1 < row_y < 0) must not
    // land on row 0, or a band's first row would show the glyph row above it.
    const int32_t y = base::saturating_cast<int32_t>(std::floor(row_y));
    if (y < window.y0 || y >= window.y1) continue;
    const float ox = left + (baseline - row_y) * slant;
    // Whole or split, the row's bytes land on columns floor(ox) … ox + width.
    if (!(ox + static_cast<float>(g.width) >= static_cast<float>(window.x0)) ||
        !(ox < static_cast<float>(window.x1)))
      continue;
    if (out.empty()) out.resize(size_t{g.width} + 1);
    const uint8_t* src = g.coverage.data() + size_t{k} * g.width;
    if (!subpixel) {
      for (uint32_t j = 0; j < g.width; ++j) out[j] = gain_byte(src[j], gain);
      receiver.row(y, base::saturating_cast<int32_t>(std::round(ox)), std::span(out.data(), g.width));
      continue;
    }
    const float x0 = std::floor(ox);
    const float f = ox - x0;
    for (uint32_t j = 0; j <= g.width; ++j) {
      const float l = j == 0 ? 0.0f : static_cast<float>(src[j - 1]);
      const float r = j == g.width ? 0.0f : static_cast<float>(src[j]);
      const float v = std::round(l * f + r * (1 - f));
      const uint8_t byte = !(v > 0) ? uint8_t{0} : v >= 255.0f ? uint8_t{255} : static_cast<uint8_t>(v);
      out[j] = gain_byte(byte, gain);
    }
    receiver.row(y, base::saturating_cast<int32_t>(x0), std::span(out.data(), size_t{g.width} + 1));
  }
}

}  // namespace paint
