// Text and wrapper items on the GPU. Each layer route draws the children
// into a layer of the box the CPU's own layer has, at the same (possibly
// fractional) page position, so that both hold and sample the same pixels:
// the children are moved by minus the layer's origin, and the pass samples
// the layer at the page position less that origin. Layers beyond the device's side are the CPU's,
// which cuts them to what reaches the page.
#include <algorithm>
#include <cmath>

#include "compositor/compositor_state.h"
#include "paint/filters.h"
#include "paint/item_bounds.h"
#include "paint/rasterize.h"
#include "raster/wrapper_routes.h"

namespace gpu {

namespace {

// The colour filters' op codes of the filter pass; none for the others.
std::optional<uint32_t> filter_op_code(paint::FilterKind kind) {
  switch (kind) {
    case paint::FilterKind::Grayscale: return 0;
    case paint::FilterKind::Brightness: return 1;
    case paint::FilterKind::Contrast: return 2;
    case paint::FilterKind::Invert: return 3;
    case paint::FilterKind::Saturate: return 4;
    case paint::FilterKind::Sepia: return 5;
    case paint::FilterKind::HueRotate: return 6;
    case paint::FilterKind::Opacity: return 7;
    default: return std::nullopt;
  }
}

paint::RectBounds children_paint_bounds(std::span<const paint::DisplayItem> items) {
  paint::RectBounds b = paint::RectBounds::empty();
  for (const paint::DisplayItem& item : items) b.add(paint::item_paint_bounds(item));
  return b;
}

bool has_area(const paint::RectBounds& b) { return b.max_x > b.min_x && b.max_y > b.min_y; }

// A layer's box: page position of its top-left pixel and its size.
struct LayerBox {
  float x = 0, y = 0;
  uint32_t width = 0, height = 0;
};

uint32_t side_u32(float v) {
  if (!(v > 0)) return 0;
  if (v >= 4294967040.0f) return 0xFFFFFFFFu;
  return static_cast<uint32_t>(v);
}

// The CPU's layer of a transform or filter: the bounds grown by 2 px on
// every side. None when nothing is drawn (no area, or a side of 0).
std::optional<LayerBox> padded_layer_box(const paint::RectBounds& b) {
  if (!has_area(b)) return std::nullopt;
  LayerBox box{b.min_x - 2, b.min_y - 2, side_u32(std::ceil(b.max_x - b.min_x + 4)),
               side_u32(std::ceil(b.max_y - b.min_y + 4))};
  if (box.width == 0 || box.height == 0) return std::nullopt;
  return box;
}

bool fits_device(const LayerBox& box) {
  const uint32_t side = kDeviceLimits.max_texture_side;
  return box.width <= side && box.height <= side;
}

// The children drawn into the box's layer: moved by minus its origin.
std::shared_ptr<TextureView> layer_of(GpuCompositor& compositor, std::span<const paint::DisplayItem> children,
                                      const LayerBox& box, std::span<const paint::FontFace> faces) {
  if (box.x == 0 && box.y == 0) return render_layer_target(compositor, children, faces, box.width, box.height);
  paint::DisplayList moved;
  moved.reserve(children.size());
  for (const paint::DisplayItem& child : children) moved.push_back(paint::translate_item(child, -box.x, -box.y));
  return render_layer_target(compositor, moved, faces, box.width, box.height);
}

// The homography's inverse by the adjugate, as the CPU computes it; none
// when |det| < 1e-12 (or NaN).
std::optional<std::array<float, 9>> homography_inverse(const std::array<float, 9>& h) {
  const float det = h[0] * (h[4] * h[8] - h[5] * h[7]) - h[1] * (h[3] * h[8] - h[5] * h[6]) +
                    h[2] * (h[3] * h[7] - h[4] * h[6]);
  if (!(std::fabs(det) >= 1e-12f)) return std::nullopt;
  const float k = 1 / det;
  return std::array<float, 9>{(h[4] * h[8] - h[5] * h[7]) * k, (h[2] * h[7] - h[1] * h[8]) * k,
                              (h[1] * h[5] - h[2] * h[4]) * k, (h[5] * h[6] - h[3] * h[8]) * k,
                              (h[0] * h[8] - h[2] * h[6]) * k, (h[2] * h[3] - h[0] * h[5]) * k,
                              (h[3] * h[7] - h[4] * h[6]) * k, (h[1] * h[6] - h[0] * h[7]) * k,
                              (h[0] * h[4] - h[1] * h[3]) * k};
}

// The group of a blur or drop shadow: its canvas's page corner and size,
// as the CPU's filter lays it out.
struct FilterGroup {
  float x = 0, y = 0;
  float pad = 0;
  uint32_t width = 0, height = 0;
};

// The group's layout; a side of 0 (NaN bounds) draws nothing, as on the CPU.
std::optional<FilterGroup> filter_group(std::span<const paint::DisplayItem> children, float reach) {
  const paint::RectBounds b = paint::items_bounds(children);
  if (!has_area(b)) return std::nullopt;
  FilterGroup g;
  g.pad = std::max(std::ceil(reach) + 2, 2.0f);
  g.width = side_u32(std::ceil((b.max_x - b.min_x) + (g.pad + g.pad)));
  g.height = side_u32(std::ceil((b.max_y - b.min_y) + (g.pad + g.pad)));
  if (g.width == 0 || g.height == 0) return std::nullopt;
  g.x = b.min_x - g.pad;
  g.y = b.min_y - g.pad;
  return g;
}

// The compositor that the blur hook of the running filter route blurs with.
thread_local GpuCompositor* blurring_compositor = nullptr;

bool blur_on_compositor(paint::Canvas& canvas, float radius) {
  return blurring_compositor && blurring_compositor->blur_with_new_pipeline(canvas, radius);
}

// Routes the canvas blurs of one filter to the compositor while it lives;
// a blur the compositor declines runs on the CPU.
class ScopedGpuBlur {
 public:
  explicit ScopedGpuBlur(GpuCompositor& compositor)
      : previous_hook_(paint::gpu_blur_hook()), previous_(blurring_compositor) {
    blurring_compositor = &compositor;
    paint::set_gpu_blur_hook(blur_on_compositor);
  }
  ~ScopedGpuBlur() {
    paint::set_gpu_blur_hook(previous_hook_);
    blurring_compositor = previous_;
  }
  ScopedGpuBlur(const ScopedGpuBlur&) = delete;
  ScopedGpuBlur& operator=(const ScopedGpuBlur&) = delete;

 private:
  paint::GpuBlurHook previous_hook_;
  GpuCompositor* previous_;
};

// A single blur or drop shadow: the group drawn on a canvas of its own,
// filtered by the CPU's filter with its blurs on the GPU, and composited.
bool draw_blurred(GpuCompositor& compositor, const RasterTarget& target, const paint::Filtered& f,
                  std::span<const paint::FontFace> faces) {
  const paint::FilterOp& op = f.ops.front();
  float reach = op.amount;
  if (op.kind == paint::FilterKind::DropShadow) {
    float m = std::fmax(std::fabs(op.dx), std::fabs(op.dy));
    reach = m + op.blur;
  }
  const std::optional<FilterGroup> g = filter_group(f.list, reach);
  if (!g) return true;
  // Larger groups are the CPU's, which cuts them to what reaches the page.
  const uint32_t side = kDeviceLimits.max_texture_side;
  if (g->width > side || g->height > side) return false;
  paint::Canvas canvas = paint::rasterize_subset(f.list, -g->x, -g->y, g->width, g->height, faces);
  if (canvas.empty()) return false;
  {
    ScopedGpuBlur blur(compositor);
    paint::apply_filter_list(canvas, {&op, 1}, false);
  }
  composite_canvas(compositor_state(compositor), target, canvas, g->x, g->y);
  return true;
}

// The smallest rectangle of a canvas holding every pixel with alpha; empty
// when there is none. Drawing only it gives the same pixels: a transparent
// texel leaves the target exactly as it was.
struct PixelBox {
  uint32_t x0, y0, x1, y1;
  bool empty() const { return x0 >= x1 || y0 >= y1; }
};

PixelBox painted_box(const paint::Canvas& c) {
  PixelBox b{c.width, c.height, 0, 0};
  for (uint32_t y = 0; y < c.height; ++y) {
    const uint8_t* row = c.pixels.data() + c.byte_offset(0, y);
    uint32_t first = c.width, last = 0;
    for (uint32_t x = 0; x < c.width; ++x)
      if (row[x * 4 + 3] != 0) {
        first = std::min(first, x);
        last = x + 1;
      }
    if (first >= last) continue;
    b.x0 = std::min(b.x0, first), b.x1 = std::max(b.x1, last);
    b.y0 = std::min(b.y0, y), b.y1 = y + 1;
  }
  return b;
}

}  // namespace

void composite_canvas(CompositorState& s, const RasterTarget& target, const paint::Canvas& canvas, float x,
                      float y) {
  const PixelBox b = painted_box(canvas);
  if (b.empty()) return;
  const uint32_t w = b.x1 - b.x0, h = b.y1 - b.y0;
  std::vector<uint8_t> pixels(size_t{w} * h * 4);
  for (uint32_t row = 0; row < h; ++row)
    std::copy_n(canvas.pixels.data() + canvas.byte_offset(b.x0, b.y0 + row), size_t{w} * 4,
                pixels.data() + size_t{row} * w * 4);
  paint::Image image;
  image.rect = {x + static_cast<float>(b.x0), y + static_cast<float>(b.y0), static_cast<float>(w),
                static_cast<float>(h)};
  image.width = w;
  image.height = h;
  image.rgba = paint::PixelBuffer(std::move(pixels));
  const paint::DisplayItem item(std::move(image));
  draw_images(raster_set(s, RasterKind::Image), target, {&item, 1}, false);
}

bool append_text_glyphs(const paint::Text& text, std::span<const paint::FontFace> faces,
                        std::vector<paint::GlyphPlacement>& glyphs) {
  if (faces.empty()) return true;
  paint::TextRunStyle style;
  style.text = text.text;
  style.x = text.rect.x;
  style.y = text.rect.y;
  style.size = text.size;
  style.family = text.family;
  style.letter_spacing = text.letter_spacing;
  style.kerning = text.kerning;
  style.ligatures = text.ligatures;
  const paint::Color c = text.color;
  const uint32_t color = uint32_t{c.r} | uint32_t{c.g} << 8 | uint32_t{c.b} << 16 | uint32_t{c.a} << 24;
  std::vector<paint::GlyphPlacement> run = paint::rasterize_text_item(faces, style, color);
  for (const paint::GlyphPlacement& g : run)
    if (!glyph_fits_device(g)) return false;
  glyphs.insert(glyphs.end(), std::make_move_iterator(run.begin()), std::make_move_iterator(run.end()));
  return true;
}

std::optional<RasterRoute> wrapper_route(const paint::DisplayItem& item) {
  if (const auto* v = std::get_if<paint::Text>(&item)) {
    const bool eligible =
        paint::text_gpu_eligible(v->bold, v->italic, v->fill.has_value(), v->underline, v->overline, v->strike);
    return eligible ? RasterRoute::Text : RasterRoute::Fallback;
  }
  if (const auto* v = std::get_if<paint::Clipped>(&item))
    return !v->contour && paint::radii_uniform(v->radius) ? RasterRoute::Clip : RasterRoute::Fallback;
  if (std::holds_alternative<paint::Transformed>(item)) return RasterRoute::Transform;
  if (std::holds_alternative<paint::Transformed3D>(item)) return RasterRoute::Transform3D;
  if (const auto* v = std::get_if<paint::Filtered>(&item)) {
    if (v->ops.size() != 1) return RasterRoute::Fallback;
    const paint::FilterOp& op = v->ops.front();
    if (filter_op_code(op.kind)) return RasterRoute::Filter;
    if (op.kind == paint::FilterKind::Blur) return op.amount > 0 ? RasterRoute::Blur : RasterRoute::Fallback;
    // The CPU lays out a shadow with NaN offsets or blur its own way.
    if (op.kind == paint::FilterKind::DropShadow)
      return std::isfinite(op.dx) && std::isfinite(op.dy) && std::isfinite(op.blur) ? RasterRoute::DropShadow
                                                                                     : RasterRoute::Fallback;
    return RasterRoute::Fallback;
  }
  return std::nullopt;
}

bool draw_wrapper(GpuCompositor& compositor, PassBatch& batch, const RasterTarget& target,
                  const paint::DisplayItem& item, RasterRoute route, std::span<const paint::FontFace> faces) {
  switch (route) {
    case RasterRoute::Clip: {
      const auto& v = std::get<paint::Clipped>(item);
      // The CPU's clip draws nothing for a rect under a pixel on a side,
      // and its layer is the rect's whole pixels on the target.
      const paint::Rect& r = v.rect;
      if (!(r.width >= 1) || !(r.height >= 1)) return true;
      const float x0 = std::max(std::floor(r.x), 0.0f), x1 = std::min(std::ceil(r.x + r.width), float(target.width));
      const float y0 = std::max(std::floor(r.y), 0.0f), y1 = std::min(std::ceil(r.y + r.height), float(target.height));
      if (!(x0 < x1) || !(y0 < y1)) return true;
      const LayerBox box{x0, y0, static_cast<uint32_t>(x1 - x0), static_cast<uint32_t>(y1 - y0)};
      const std::shared_ptr<TextureView> layer = layer_of(compositor, v.list, box, faces);
      if (!layer) return false;
      const ClipInstance record = clip_instance(v.rect, v.radius, target.width, target.height);
      batch.add_layer(RasterKind::Clip, layer, bytes_of(&record, sizeof record));
      return true;
    }
    case RasterRoute::Transform: {
      const auto& v = std::get<paint::Transformed>(item);
      // A near-singular matrix draws nothing: no layer is made.
      if (v.list.empty() || !xform_instance(v.m, 1, 1)) return true;
      const std::optional<LayerBox> box = padded_layer_box(children_paint_bounds(v.list));
      if (!box) return true;
      if (!fits_device(*box)) return false;
      const std::shared_ptr<TextureView> layer = layer_of(compositor, v.list, *box, faces);
      if (!layer) return false;
      if (const std::optional<XformInstance> record = xform_instance(v.m, box->width, box->height, box->x, box->y))
        batch.add_layer(RasterKind::Xform, layer, bytes_of(&*record, sizeof *record));
      return true;
    }
    case RasterRoute::Transform3D: {
      const auto& v = std::get<paint::Transformed3D>(item);
      const std::optional<std::array<float, 9>> inverse = homography_inverse(v.h);
      if (v.list.empty() || !inverse) return true;
      const std::optional<LayerBox> box = padded_layer_box(children_paint_bounds(v.list));
      if (!box) return true;
      if (!fits_device(*box)) return false;
      const std::shared_ptr<TextureView> layer = layer_of(compositor, v.list, *box, faces);
      if (!layer) return false;
      const X3dInstance record = x3d_instance(v.h, *inverse, box->width, box->height, box->x, box->y);
      batch.add_layer(RasterKind::X3d, layer, bytes_of(&record, sizeof record));
      return true;
    }
    case RasterRoute::Filter: {
      const auto& v = std::get<paint::Filtered>(item);
      if (v.list.empty()) return true;
      const paint::FilterOp& op = v.ops.front();
      // The CPU filters a layer of the geometric bounds, whole pixels placed
      // from the floor of its corner.
      const std::optional<LayerBox> box = padded_layer_box(paint::items_bounds(v.list));
      if (!box) return true;
      if (!fits_device(*box)) return false;
      const std::shared_ptr<TextureView> layer = layer_of(compositor, v.list, *box, faces);
      if (!layer) return false;
      const FilterInstance record = filter_instance(*filter_op_code(op.kind), op.amount, std::floor(box->x),
                                                    std::floor(box->y), box->width, box->height);
      batch.add_layer(RasterKind::Filter, layer, bytes_of(&record, sizeof record));
      return true;
    }
    case RasterRoute::Blur:
    case RasterRoute::DropShadow:
      // Its canvas is composited at once: what comes before it goes first.
      batch.flush(false, false);
      return draw_blurred(compositor, target, std::get<paint::Filtered>(item), faces);
    default:
      return false;
  }
}

}  // namespace gpu
