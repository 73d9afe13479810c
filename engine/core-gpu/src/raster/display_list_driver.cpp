// The display-list driver: items in list order, each to its route; a
// stretch of GPU items (shapes, images, glyph runs, layers) is batched into
// one render pass and a stretch of CPU items into one canvas, each flushed
// before the other's work so that the queue runs in painting order.
#include <algorithm>

#include "compositor/compositor_state.h"
#include "gpu/display_list_raster.h"
#include "paint/rasterize.h"
#include "raster/raster_passes.h"
#include "raster/wrapper_routes.h"

namespace gpu {

namespace {

bool fits_raster_side(uint32_t width, uint32_t height) {
  return width > 0 && height > 0 && width <= kMaxRasterSide && height <= kMaxRasterSide;
}

// An image rect whose whole-pixel edges f32 and the shader's integers hold
// exactly; farther images are left to the CPU.
bool image_rect_exact(const paint::Rect& r) {
  constexpr float kLimit = 16777216.0f;
  auto within = [](float v) { return v >= -kLimit && v <= kLimit; };
  return within(r.x) && within(r.y) && within(r.x + r.width) && within(r.y + r.height);
}

// Blend modes and backdrop filters read what lies beneath them: on the CPU
// they are drawn over a readback of the target, and the result goes back
// whole. The target holds premultiplied colour, the CPU canvas straight.
bool reads_backdrop(const paint::DisplayItem& item) {
  return std::holds_alternative<paint::Blended>(item) || std::holds_alternative<paint::BackdropFilter>(item);
}

void unpremultiply(paint::Canvas& c) {
  for (size_t i = 0; i + 3 < c.pixels.size(); i += 4) {
    uint8_t* p = c.pixels.data() + i;
    const uint32_t a = p[3];
    if (a == 0 || a == 255) continue;
    for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>(std::min<uint32_t>(255, (255 * p[k] + a / 2) / a));
  }
}

void premultiply(paint::Canvas& c) {
  for (size_t i = 0; i + 3 < c.pixels.size(); i += 4) {
    uint8_t* p = c.pixels.data() + i;
    const uint32_t a = p[3];
    if (a == 255) continue;
    for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>((p[k] * a + 127) / 255);
  }
}

void draw_over_backdrop(CompositorState& s, const RasterTarget& target, std::span<const paint::DisplayItem> items,
                        std::span<const paint::FontFace> faces, bool over_page) {
  Device& d = *target.device;
  const std::shared_ptr<Texture>& texture = target.view->texture();
  if (!(texture->usage() & texture_usage::CopyDst)) return;
  const uint64_t row = padded_row_bytes(target.width);
  const uint64_t bytes = row * target.height;
  const std::shared_ptr<Buffer> readback = reuse_or_create_buffer(d, s.backdrop_readback, "backdrop-readback", bytes,
                                                                  buffer_usage::MapRead | buffer_usage::CopyDst);
  const std::shared_ptr<Buffer> staging =
      reuse_or_create_buffer(d, s.backdrop_staging, "backdrop-staging", bytes, buffer_usage::CopySrc);
  std::optional<Encoder> copy = d.create_encoder("backdrop-read");
  if (!readback || !staging || !copy ||
      !copy->copy_texture_to_buffer(texture, readback, static_cast<uint32_t>(row), target.width, target.height) ||
      !d.submit(std::move(*copy)))
    return;
  // The map waits for all submitted work, so the staging buffer is free too.
  const std::optional<std::span<const uint8_t>> mapped = d.map_read(readback);
  if (!mapped) return;
  paint::Canvas canvas = unpad_rows(*mapped, row, target.width, target.height);
  // An opaque page needs no conversion: every pixel keeps alpha 255.
  if (!over_page) unpremultiply(canvas);
  canvas.draw_items(items, faces);
  if (!over_page) premultiply(canvas);
  const size_t tight = size_t{target.width} * 4;
  for (uint32_t y = 0; y < target.height; ++y)
    if (!staging->write(y * row, {canvas.pixels.data() + y * tight, tight})) return;
  std::optional<Encoder> encoder = d.create_encoder("backdrop-enc");
  if (!encoder ||
      !encoder->copy_buffer_to_texture(staging, static_cast<uint32_t>(row), texture, target.width, target.height))
    return;
  d.submit(std::move(*encoder));
}

// A view of a new rgba8unorm target the driver draws into, reads back and,
// for backdrops, writes; none beyond the raster side or on failure.
std::shared_ptr<TextureView> make_target(GpuCompositor& compositor, const char* label, uint32_t width,
                                         uint32_t height, uint32_t extra_usage = 0) {
  if (!compositor.usable() || !fits_raster_side(width, height)) return nullptr;
  Device& d = *compositor_state(compositor).device;
  const std::shared_ptr<Texture> texture = d.create_texture(
      label, width, height, TextureFormat::Rgba8Unorm,
      texture_usage::RenderAttachment | texture_usage::CopySrc | texture_usage::CopyDst | extra_usage);
  return texture ? d.create_view(texture) : nullptr;
}

}  // namespace

RasterRoute raster_route(const paint::DisplayItem& item) {
  if (const auto* v = std::get_if<paint::BoxShadow>(&item))
    return !v->inset && paint::radii_uniform(v->radius) ? RasterRoute::Shadow : RasterRoute::Fallback;
  if (std::holds_alternative<paint::SolidRect>(item) || std::holds_alternative<paint::RoundRect>(item) ||
      std::holds_alternative<paint::RoundRing>(item) || std::holds_alternative<paint::Border>(item))
    return RasterRoute::Box;
  const std::vector<paint::GradientStop>* stops = nullptr;
  if (const auto* v = std::get_if<paint::LinearGradient>(&item)) stops = &v->stops;
  if (const auto* v = std::get_if<paint::RadialGradient>(&item)) stops = &v->stops;
  if (const auto* v = std::get_if<paint::ConicGradient>(&item)) stops = &v->stops;
  // The shader walks the stops per pixel: very long stop lists are the CPU's.
  if (stops) return stops->size() <= kMaxGpuGradientStops ? RasterRoute::Gradient : RasterRoute::Fallback;
  if (const auto* v = std::get_if<paint::Image>(&item))
    return image_fits_device(*v) && image_rect_exact(v->rect) ? RasterRoute::Image : RasterRoute::Fallback;
  return wrapper_route(item).value_or(RasterRoute::Fallback);
}

namespace {

// The driver. Over an opaque page (`over_page`) a stretch of consecutive
// CPU items is drawn over a readback of the target and written back whole:
// the CPU's own pixels, whatever the items blend. Over a transparent layer
// the stretch is drawn into one transparent canvas and composited once
// (source-over is associative: the same within the 8-bit rounding of one
// blend), and only blend modes and backdrop filters take the readback.
// A `fresh` target is cleared to transparent by the first pass, before
// anything is drawn on it.
void draw_list(GpuCompositor& compositor, std::span<const paint::DisplayItem> items,
               std::span<const paint::FontFace> faces, const std::shared_ptr<TextureView>& target, uint32_t width,
               uint32_t height, RasterStats* stats, bool over_page, bool fresh = false) {
  CompositorState& s = compositor_state(compositor);
  if (!compositor.usable() || !target || !fits_raster_side(width, height)) return;
  Device& d = *s.device;
  const uint64_t submitted_before = d.submissions();
  const RasterTarget t{&d, target, TextureFormat::Rgba8Unorm, width, height};
  PassSets sets{};
  for (size_t k = 0; k < kRasterKinds; ++k) sets[k] = &s.raster[k];
  PassBatch batch(sets, t);
  if (fresh) batch.clear_first({0, 0, 0, 0});
  size_t cpu_first = 0, cpu_count = 0;
  auto flush_cpu = [&] {
    if (cpu_count == 0) return;
    const std::span<const paint::DisplayItem> run = items.subspan(cpu_first, cpu_count);
    if (over_page)
      draw_over_backdrop(s, t, run, faces, true);
    else
      composite_canvas(s, t, paint::rasterize_transparent(run, width, height, faces), 0, 0);
    cpu_count = 0;
  };
  // Consecutive text items' glyphs, packed into the batch's atlases together.
  std::vector<paint::GlyphPlacement> glyphs;
  auto flush_glyphs = [&] {
    if (glyphs.empty()) return;
    batch.add_glyphs(glyphs);
    glyphs.clear();
  };
  for (size_t i = 0; i < items.size(); ++i) {
    const paint::DisplayItem& item = items[i];
    RasterRoute route = raster_route(item);
    if (route != RasterRoute::Fallback) flush_cpu();
    if (route != RasterRoute::Text) flush_glyphs();
    switch (route) {
      case RasterRoute::Box:
      case RasterRoute::Gradient:
      case RasterRoute::Shadow:
        batch.add(item);
        break;
      case RasterRoute::Image:
        batch.add_image(item);
        break;
      case RasterRoute::Text:
        // A glyph beyond the device leaves the whole run to the CPU.
        if (!append_text_glyphs(std::get<paint::Text>(item), faces, glyphs)) {
          flush_glyphs();
          route = RasterRoute::Fallback;
        }
        break;
      case RasterRoute::Fallback:
        break;
      default:
        // What the route finds beyond the device is the CPU's after all.
        if (!draw_wrapper(compositor, batch, t, item, route, faces)) route = RasterRoute::Fallback;
        break;
    }
    if (stats) ++stats->items[static_cast<size_t>(route)];
    if (route != RasterRoute::Fallback) continue;
    batch.flush(false, false);
    if (!over_page && reads_backdrop(item)) {
      flush_cpu();
      draw_over_backdrop(s, t, {&item, 1}, faces, false);
    } else {
      if (cpu_count == 0) cpu_first = i;
      ++cpu_count;
    }
  }
  flush_glyphs();
  flush_cpu();
  batch.flush(false, false);
  if (stats) stats->submissions += d.submissions() - submitted_before;
}

}  // namespace

void render_display_list(GpuCompositor& compositor, std::span<const paint::DisplayItem> items,
                         std::span<const paint::FontFace> faces, const std::shared_ptr<TextureView>& target,
                         uint32_t width, uint32_t height, RasterStats* stats) {
  draw_list(compositor, items, faces, target, width, height, stats, false);
}

std::shared_ptr<TextureView> render_page_target(GpuCompositor& compositor, std::span<const paint::DisplayItem> items,
                                                std::span<const paint::FontFace> faces, uint32_t width, uint32_t height,
                                                RasterStats* stats) {
  CompositorState& s = compositor_state(compositor);
  const std::shared_ptr<TextureView> view =
      make_target(compositor, "render-list-target", width, height, texture_usage::TextureBinding);
  if (!view) return nullptr;
  Device& d = *s.device;
  const uint64_t submitted_before = d.submissions();
  const uint64_t counted_before = stats ? stats->submissions : 0;
  const RasterTarget t{&d, view, TextureFormat::Rgba8Unorm, width, height};
  draw_boxes(raster_set(s, RasterKind::Box), t, {}, true);
  draw_list(compositor, items, faces, view, width, height, stats, true);
  // The clear counts too.
  if (stats) stats->submissions = counted_before + (d.submissions() - submitted_before);
  return compositor.usable() ? view : nullptr;
}

std::optional<paint::Canvas> rasterize_display_list(GpuCompositor& compositor,
                                                    std::span<const paint::DisplayItem> items,
                                                    std::span<const paint::FontFace> faces, uint32_t width,
                                                    uint32_t height, RasterStats* stats) {
  const std::shared_ptr<TextureView> view = render_page_target(compositor, items, faces, width, height, stats);
  if (!view) return std::nullopt;
  Device& d = *compositor_state(compositor).device;
  const uint64_t submitted_before = d.submissions();
  std::optional<paint::Canvas> frame = read_back_texture(d, view->texture(), width, height);
  // The readback counts too.
  if (stats) stats->submissions += d.submissions() - submitted_before;
  if (!compositor.usable()) return std::nullopt;
  return frame;
}

std::shared_ptr<TextureView> render_layer_target(GpuCompositor& compositor, std::span<const paint::DisplayItem> items,
                                                 std::span<const paint::FontFace> faces, uint32_t width,
                                                 uint32_t height, RasterStats* stats) {
  const std::shared_ptr<TextureView> view =
      make_target(compositor, "layer-target", width, height, texture_usage::TextureBinding);
  if (!view) return nullptr;
  draw_list(compositor, items, faces, view, width, height, stats, false, true);
  return compositor.usable() ? view : nullptr;
}

std::optional<paint::Canvas> render_layer(GpuCompositor& compositor, std::span<const paint::DisplayItem> items,
                                          std::span<const paint::FontFace> faces, uint32_t width, uint32_t height,
                                          RasterStats* stats) {
  const std::shared_ptr<TextureView> view = render_layer_target(compositor, items, faces, width, height, stats);
  if (!view) return std::nullopt;
  std::optional<paint::Canvas> layer =
      read_back_texture(*compositor_state(compositor).device, view->texture(), width, height);
  if (!layer) return std::nullopt;
  // The blend left premultiplied colour: back to straight alpha.
  unpremultiply(*layer);
  return layer;
}

}  // namespace gpu
