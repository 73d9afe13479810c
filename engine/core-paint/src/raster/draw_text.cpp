// The CPU path of Text items: the run laid out glyph by glyph, its coverage
// stored in the item's colour or gradient fill (with the synthetic bold's
// second strike), then the decoration lines.
#include <cmath>
#include <cstdio>
#include <string>

#include "paint/coverage.h"
#include "paint/rasterize.h"
#include "raster/draw_items.h"
#include "raster/pixel_store.h"

namespace paint::raster {

namespace {

// The colour of the item's fill at one output pixel, sampled at its centre.
class TextFill {
 public:
  // Keeps a pointer into the item's gradient, so the item must outlive this object. A fill without
  // stops leaves the pointer null, and at() then returns the plain colour.
  explicit TextFill(const Text& item) : color_(pack_color(item.color)) {
    if (!item.fill || item.fill->stops.empty()) return;
    const Gradient& g = *item.fill;
    gradient_ = &g;
    const Rect& r = g.rect;
    switch (g.kind) {
      case GradientKind::Linear: linear_ = LinearGradientLine::make(r, g.angle); break;
      case GradientKind::Radial: {
        cx_ = r.x + r.width * 0.5f;
        cy_ = r.y + r.height * 0.5f;
        const float hx = r.width * 0.5f, hy = r.height * 0.5f;
        // Half the diagonal of the gradient's rect. The lower bound keeps at() from dividing by
        // zero when the rect has no size.
        radius_ = std::max(std::sqrt(hx * hx + hy * hy), 0.001f);
        break;
      }
      case GradientKind::Conic: conic_ = ConicGradientShape::make(r, Point{0.5f, 0.5f}, g.angle); break;
    }
  }

  bool uniform() const { return gradient_ == nullptr; }

  // Takes canvas pixels, not glyph ones, so one gradient runs across the whole text and does not
  // restart at each glyph.
  uint32_t at(int64_t x, int64_t y) const {
    if (!gradient_) return color_;
    const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
    float t = 0;
    switch (gradient_->kind) {
      case GradientKind::Linear: t = linear_.t(px, py); break;
      case GradientKind::Radial: {
        const float dx = px - cx_, dy = py - cy_;
        t = std::min(std::sqrt(dx * dx + dy * dy) / radius_, 1.0f);
        break;
      }
      case GradientKind::Conic: t = conic_.t(px, py); break;
    }
    return gradient_color_at(gradient_->stops, t);
  }

 private:
  uint32_t color_;
  const Gradient* gradient_ = nullptr;
  LinearGradientLine linear_;
  ConicGradientShape conic_;
  float cx_ = 0, cy_ = 0, radius_ = 1;
};

// Sits at both ends of glyph placement: the layout hands it glyphs, glyph() passes them to
// place_glyph_rows with itself as receiver, and the rows come back to row(), which stores them.
// Coverage goes straight to the canvas, with no layer between.
class TextPainter final : public GlyphReceiver, public GlyphRowReceiver {
 public:
  TextPainter(Canvas& canvas, const Text& item, const TextSettings& settings)
      : canvas_(canvas), item_(item), settings_(settings), fill_(item) {}

  // Must arrive before the first glyph, since glyph() places bitmaps on this baseline; until then
  // it is 0.
  void start(float baseline) override { baseline_ = baseline; }

  void glyph(const GlyphBitmap& bitmap, float pen) override {
    place_glyph_rows(bitmap, pen, baseline_, item_.italic, settings_.subpixel, settings_.gain, *this);
  }

  // The bold's second strike reaches one column left of the canvas's edge.
  GlyphRowWindow window() const override {
    return {0, static_cast<int32_t>(canvas_.height), -1, static_cast<int32_t>(canvas_.width)};
  }

  void row(int32_t y, int32_t x, std::span<const uint8_t> bytes) override {
    if (y < 0 || static_cast<uint32_t>(y) >= canvas_.height) return;
    // Columns whose store (or the bold's second strike) can reach the canvas.
    const int64_t first = std::max<int64_t>(0, -int64_t{x} - 1);
    // With a canvas 100 wide, a row of 10 bytes at x 95 stops after 5. One starting at x -5 begins
    // at byte 4, which is column -1.
    const int64_t last = std::min<int64_t>(static_cast<int64_t>(bytes.size()), int64_t{canvas_.width} - x);
    for (int64_t j = first; j < last; ++j) {
      const uint8_t k = bytes[static_cast<size_t>(j)];
      if (k == 0) continue;
      // Can be -1, the column that exists only for the second strike; blend_into is relied on to
      // drop the first store there.
      const int64_t col = x + j;
      const uint32_t color = fill_.at(col, y);
      blend_into(canvas_, static_cast<int32_t>(col), y, color, k);
      // The second strike reuses the colour sampled at col, so with a gradient it does not
      // resample one pixel further on. Neighbouring bytes overlap and build up coverage.
      if (item_.bold) blend_into(canvas_, static_cast<int32_t>(col + 1), y, color, k);
    }
  }

 private:
  // These references are not owned; canvas, item and settings must live through the whole layout
  // call.
  Canvas& canvas_;
  const Text& item_;
  const TextSettings& settings_;
  TextFill fill_;
  float baseline_ = 0;
};

void draw_decorations(Canvas& canvas, const Text& item, std::span<const FontFace> faces, const TextSettings& settings,
                      float pen) {
  // Metrics come from the one face the family resolves to, so the lines keep one height across the
  // run. With no such face no lines are drawn.
  const uint16_t slot = settings.registry->family_slot(item.family, static_cast<uint32_t>(faces.size()));
  if (slot >= faces.size()) return;
  const float ascent = face_ascent(faces[slot], item.size);
  // A given thickness is held to at least half a pixel; without one the line is 1 pixel thick.
  const float thickness = item.deco_thickness ? std::max(*item.deco_thickness, 0.5f) : 1.0f;
  const uint32_t color = pack_color(item.deco_color.value_or(item.color));
  const float x0 = item.rect.x;
  // The line runs to the box's right edge or to the end of the text, whichever is further.
  // std::fmax ignores a NaN operand, so an unusable width leaves the pen position.
  float x1 = std::fmax(pen, item.rect.x + item.rect.width);
  if (std::isnan(x1)) x1 = pen;
  const float y = item.rect.y;
  // Heights are measured from the top of the box. With size 20 and ascent 18 the underline is at
  // 20 plus the offset, the overline at -1.6 and the line through the text at 11.16.
  if (item.underline)
    draw_text_decoration(canvas, x0, x1, y + ascent + 2 + item.deco_offset, color, item.deco_style, item.size,
                         thickness);
  if (item.overline)
    draw_text_decoration(canvas, x0, x1, y + ascent - 0.98f * item.size, color, item.deco_style, item.size, thickness);
  if (item.strike)
    draw_text_decoration(canvas, x0, x1, y + ascent * 0.62f, color, item.deco_style, item.size, thickness);
}

}  // namespace

void draw_text(Canvas& canvas, const Text& item, std::span<const FontFace> faces, const TextSettings& settings) {
  if (faces.empty()) return;
  TextRunStyle style;
  style.text = item.text;
  style.x = item.rect.x;
  style.y = item.rect.y;
  style.size = item.size;
  style.family = item.family;
  style.letter_spacing = item.letter_spacing;
  style.kerning = item.kerning;
  style.ligatures = item.ligatures;
  // The split-column switch spreads unshifted bitmaps over two columns itself.
  style.glyph_phases = !settings.subpixel;
  std::string trace;
  const bool tracing = settings.trace_faces && item.family.kind == FontKind::Custom;
  TextPainter painter(canvas, item, settings);
  // Glyphs are painted during this call through the painter's callbacks; afterwards only the pen
  // position is needed, to end the decoration lines.
  const TextRunResult run = lay_out_text_run(faces, style, *settings.registry, tracing ? &trace : nullptr, painter);
  // Printed before the check below, so a run that fails to lay out still reports what was traced.
  if (!trace.empty()) std::fputs(trace.c_str(), stderr);
  if (!run.laid_out) return;
  // Comes after the glyphs, so the lines lie on top of them.
  if (item.underline || item.strike || item.overline) draw_decorations(canvas, item, faces, settings, run.pen);
}

}  // namespace paint::raster
