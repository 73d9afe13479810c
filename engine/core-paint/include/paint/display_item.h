#pragma once
// One item of a display list and its supporting types. Geometry is f32 page
// pixels (origin at the page's top-left, y downward); nested lists use the
// same page coordinates as their wrapper. Colours are 8-bit sRGB with straight
// alpha. The order of the `DisplayItem` alternatives is a contract: readers
// (the CPU and GPU rasterisers) dispatch on the index.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "layout/font_family.h"
#include "paint/pixel_buffer.h"

namespace paint {

using layout::FontFamily;
using layout::FontKind;

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
};

struct Color {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  friend constexpr bool operator==(Color, Color) = default;
};

struct Point {
  float x = 0, y = 0;
};

// Corner radii: c[0] top-left, c[1] top-right, c[2] bottom-right, c[3]
// bottom-left, each (horizontal, vertical); all zero means square corners.
struct Radii {
  std::array<Point, 4> c{};
};

// True when all four corners have one and the same circular radius (within
// 1e-6); a NaN anywhere gives false.
bool radii_uniform(const Radii& radii);

struct GradientStop {
  float position = 0;  // fraction of the gradient line
  Color color;
};

// One CSS filter function. `amount` is the payload of every kind but
// DropShadow (a radius for Blur, degrees for HueRotate, a factor otherwise);
// DropShadow uses dx, dy, blur and color.
enum class FilterKind : uint32_t {
  Blur = 0,
  Grayscale = 1,
  Brightness = 2,
  Contrast = 3,
  Invert = 4,
  Saturate = 5,
  Sepia = 6,
  Opacity = 7,
  HueRotate = 8,
  DropShadow = 9,
};

struct FilterOp {
  FilterKind kind = FilterKind::Blur;
  float amount = 0;
  float dx = 0, dy = 0, blur = 0;
  Color color;

  static FilterOp make(FilterKind kind, float amount) { return {kind, amount, 0, 0, 0, {}}; }
  static FilterOp drop_shadow(float dx, float dy, float blur, Color color) {
    return {FilterKind::DropShadow, 0, dx, dy, blur, color};
  }
};

// The mix-blend-mode keywords other than normal.
enum class BlendMode : uint8_t {
  Multiply = 0,
  Screen = 1,
  Overlay = 2,
  Darken = 3,
  Lighten = 4,
  ColorDodge = 5,
  ColorBurn = 6,
  HardLight = 7,
  SoftLight = 8,
  Difference = 9,
  Exclusion = 10,
};

// The gradient fill of a text run, laid out over its own rect. `angle` is the
// line's angle for Linear and the start angle (from_deg) for Conic; Radial has none.
enum class GradientKind : uint32_t { Linear = 0, Radial = 1, Conic = 2 };

struct Gradient {
  GradientKind kind = GradientKind::Linear;
  Rect rect;
  float angle = 0;
  std::vector<GradientStop> stops;
};

// The mask of a Masked item, laid out over that item's rect; only the alpha of
// its colours counts. `angle` is used by Linear only.
enum class MaskKind : uint32_t { Linear = 0, Radial = 1 };

struct MaskGradient {
  MaskKind kind = MaskKind::Linear;
  float angle = 0;
  std::vector<GradientStop> stops;
};

struct DisplayItem;
using DisplayList = std::vector<DisplayItem>;

// The box's own shape, inside which an outer shadow paints nothing.
struct Knockout {
  Rect rect;
  Radii radius;
};

struct SolidRect {
  Rect rect;
  Color color;
};
struct RoundRect {
  Rect rect;
  Color color;
  Radii radius;
};
struct RoundRing {
  Rect rect;
  Radii radius;
  float inset = 0;
  Color color;
};
struct BoxShadow {
  Rect rect;
  Color color;
  Radii radius;
  float blur = 0;
  bool inset = false;
  std::optional<Knockout> knockout;
};
struct LinearGradient {
  Rect rect;
  float angle = 0;
  std::vector<GradientStop> stops;
  Radii radius;
};
struct RadialGradient {
  Rect rect;
  std::vector<GradientStop> stops;
  Radii radius;
  Point center;
  Point extent;
};
struct BgImage {
  Rect rect;
  uint32_t width = 0, height = 0;
  PixelBuffer rgba;
  Radii radius;
  float tile_w = 0, tile_h = 0;
  float pos_x = 0, pos_y = 0;
  bool rep_x = false, rep_y = false;
};
struct ConicGradient {
  Rect rect;
  float from_deg = 0;
  std::vector<GradientStop> stops;
  Radii radius;
  Point center;
};
// m = [a, b, c, d, e, f]: (x, y) goes to (a·x + c·y + e, b·x + d·y + f).
struct Transformed {
  DisplayList list;
  std::array<float, 6> m{1, 0, 0, 1, 0, 0};
};
struct Filtered {
  DisplayList list;
  std::vector<FilterOp> ops;
};
struct BackdropFilter {
  Rect rect;
  std::vector<FilterOp> ops;
  Radii radius;
  float opacity = 1;
};
struct Blended {
  DisplayList list;
  BlendMode mode = BlendMode::Multiply;
};
struct Clipped {
  DisplayList list;
  Rect rect;
  Radii radius;
  std::optional<std::vector<Point>> contour;
};
struct Polygon {
  std::vector<Point> points;
  Color color;
};
struct Border {
  Rect rect;
  Color color;
  float width = 0;
};
// deco_style: 0 solid, 1 double, 2 dotted, 3 dashed, 4 wavy.
struct Text {
  Rect rect;
  std::string text;
  Color color;
  float size = 0;
  bool underline = false;
  FontFamily family;
  float letter_spacing = 0;
  bool strike = false;
  bool bold = false;
  bool italic = false;
  std::optional<Color> deco_color;
  std::optional<Gradient> fill;
  bool overline = false;
  std::optional<float> deco_thickness;
  float deco_offset = 0;
  uint8_t deco_style = 0;
  bool kerning = true;  // false under "font-kerning: none"
  bool ligatures = true;  // false under letter spacing or "liga" off
};
struct Image {
  Rect rect;
  uint32_t width = 0, height = 0;
  PixelBuffer rgba;
  Radii radius;
};
// h = [h0 .. h8], a 3 × 3 matrix in row order acting on (x, y, 1).
struct Transformed3D {
  DisplayList list;
  std::array<float, 9> h{1, 0, 0, 0, 1, 0, 0, 0, 1};
};
struct Masked {
  DisplayList list;
  Rect rect;
  MaskGradient mask;
};

using DisplayItemVariant =
    std::variant<SolidRect, RoundRect, RoundRing, BoxShadow, LinearGradient, RadialGradient, BgImage,
                 ConicGradient, Transformed, Filtered, BackdropFilter, Blended, Clipped, Polygon, Border,
                 Text, Image, Transformed3D, Masked>;

struct DisplayItem : DisplayItemVariant {
  using DisplayItemVariant::DisplayItemVariant;
  using DisplayItemVariant::operator=;
  const DisplayItemVariant& variant() const { return *this; }
  DisplayItemVariant& variant() { return *this; }
};

// The variant names in index order ("SolidRect" ... "Masked").
const char* item_name(const DisplayItem& item);

}  // namespace paint
