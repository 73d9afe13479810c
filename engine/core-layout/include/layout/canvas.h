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
  // putImageData (DrawImagePixels only): the source rectangle sx, sy, sw, sh
  // of the pixels replaces the canvas's pixels at dx, dy as they are, with
  // no transform, alpha or blending.
  bool replace = false;
};

// One recorded call. `text` carries the colour, font-family, alignment or
// drawn text; `args` the numbers in the order the call takes them (SetFont:
// the size; Arc: x, y, radius, start, end; Save: none, or above 1 the number
// of saves it stands for); `anticlockwise` Arc's flag.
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

// The most nested save()s that keep a state; deeper saves are counted so
// that their restores pop nothing and save/restore stays balanced.
inline constexpr size_t kMaxCanvasSaveDepth = 1024;

// The path outside the drawing state, in device coordinates: finished
// subpaths with a closed flag each (the closing edge is stroked), and the
// current subpath.
struct CanvasPath {
  FillPath finished;
  std::vector<bool> closed;
  std::vector<PointF> current;
  size_t point_count = 0;  // over every subpath

  void finish_current(bool close);
  // moveTo and rect keep an unfinished subpath only when it has an edge.
  void end_open_subpath();
  void clear();
  void add_point(PointF p);
};

// Everything a replay keeps apart from the pixels: the drawing state, the
// saved states and the path. Recording follows it too, so that a command
// list can be cut short without changing what it draws.
class CanvasTrack {
 public:
  // Applies a state, transform or path command and answers true; drawing
  // commands (fills, strokes, clears, text, images) answer false.
  bool apply(const CanvasCommand& c);
  PointF to_device(float x, float y) const;
  bool identity_transform() const { return state.transform == Matrix2D{}; }
  size_t save_depth() const { return saved.size() + unsaved_depth; }
  // Commands that take a fresh replay to this track: each saved level's
  // state then Save, the current state, and the path. A path of more than
  // `max_path_points` points keeps only its newest subpaths within that
  // many (and the newest points of the current one).
  std::vector<CanvasCommand> prefix_commands(size_t max_path_points = SIZE_MAX) const;

  CanvasState state;
  std::vector<CanvasState> saved;
  uint64_t unsaved_depth = 0;
  CanvasPath path;

 private:
  void transform_by(const Matrix2D& n);
  void add_arc(const std::array<float, 6>& a, bool anticlockwise);
  void add_quadratic(const std::array<float, 6>& a);
  void add_cubic(const std::array<float, 6>& a);
};

// The colour text a FillStyle or StrokeStyle command carries for a packed
// colour: "#rrggbbaa", read back exactly.
std::string canvas_color_command_text(PackedRgba c);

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
