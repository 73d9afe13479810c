#pragma once
// Replay of recorded 2D-canvas commands into RGBA8 pixels: shapes and images
// drawn at twice the size and halved, text drawn last at the canvas's size.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "layout/text_painter.h"
#include "layout/transform.h"
#include "layout/vector_bitmap.h"

namespace layout {

enum class CanvasCommandKind : uint8_t {
  SetFillStyle, SetStrokeStyle, SetLineWidth, SetGlobalAlpha, SetFont, SetTextAlign, Save, Restore,
  Translate, Scale, Rotate, Transform, SetTransform, BeginPath, ClosePath, MoveTo, LineTo, AddRect, Arc,
  QuadraticCurveTo, BezierCurveTo, Fill, Stroke, FillRect, StrokeRect, ClearRect, FillText, StrokeText,
  DrawImageElement, DrawImagePixels,
};

inline constexpr size_t kCanvasCommandKinds = 30;

using SharedPixels = std::shared_ptr<const std::vector<uint8_t>>;

// The operands of drawImage: source origin and size, destination origin and size.
struct CanvasImageDraw {
  uint64_t element = 0;  // DrawImageElement
  SharedPixels pixels;   // DrawImagePixels
  uint32_t width = 0, height = 0;
  float sx = 0, sy = 0;
  std::optional<float> sw, sh;
  float dx = 0, dy = 0;
  std::optional<float> dw, dh;
};

// One recorded call. `text` carries the colour, font-family, alignment or
// drawn text; `args` the numbers in the order the call takes them (SetFont:
// the size; Arc: x, y, radius, start, end); `anticlockwise` Arc's flag.
struct CanvasCommand {
  CanvasCommandKind kind = CanvasCommandKind::Save;
  std::string text;
  std::array<float, 6> args{};
  bool anticlockwise = false;
  CanvasImageDraw image;
};

struct CanvasState {
  std::string font_family = "sans-serif";
  std::string text_align = "start";
  Matrix2D transform;
  PackedRgba fill_color = pack_rgba(0, 0, 0, 255);
  PackedRgba stroke_color = pack_rgba(0, 0, 0, 255);
  float line_width = 1;
  float global_alpha = 1;
  float font_size = 10;
};

struct CanvasTextItem {
  std::string text;
  std::string align;
  float x = 0, y = 0;
  float size = 0;
  PackedRgba color = 0;
  std::string family;
};

struct ResolvedImage {
  uint32_t width = 0, height = 0;
  SharedPixels pixels;
};

// Given an element handle, its current bitmap, or nothing.
using ImageSourceResolver = std::function<std::optional<ResolvedImage>(uint64_t element)>;

CanvasState canvas_default_state();

// W × H RGBA8 pixels, both sides clamped to 1..4096.
std::vector<uint8_t> render_canvas(const std::vector<CanvasCommand>& commands, uint32_t width, uint32_t height,
                                   TextPainter& painter, const ImageSourceResolver& resolver);

}  // namespace layout
