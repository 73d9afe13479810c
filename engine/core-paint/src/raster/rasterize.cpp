#include "paint/rasterize.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <variant>
#include <vector>

#include "paint/item_bounds.h"
#include "paint/raster_kernels.h"
#include "raster/draw_items.h"

namespace paint {

namespace raster {

TextSettings current_text_settings() {
  TextSettings s;
  s.registry = &thread_face_registry();
  s.subpixel = text_subpixel_lerp();
  s.gain = text_gain();
  s.trace_faces = font_debug_on();
  return s;
}

void draw_items_with(Canvas& canvas, std::span<const DisplayItem> items, std::span<const FontFace> faces,
                     const TextSettings& settings) {
  if (canvas.empty()) return;
  for (const DisplayItem& item : items) {
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, SolidRect>) {
            canvas.fill_rect(v.rect.x, v.rect.y, v.rect.width, v.rect.height, pack_color(v.color));
          } else if constexpr (std::is_same_v<T, RoundRect>) {
            fill_round_rect(canvas, v.rect, v.radius, v.color);
          } else if constexpr (std::is_same_v<T, RoundRing>) {
            fill_round_ring(canvas, v.rect, v.radius, v.inset, v.color);
          } else if constexpr (std::is_same_v<T, BoxShadow>) {
            if (v.inset)
              draw_inset_shadow(canvas, v.rect, v.radius, v.blur, v.color);
            else
              draw_box_shadow(canvas, v.rect, v.radius, v.blur, v.color, v.knockout);
          } else if constexpr (std::is_same_v<T, LinearGradient>) {
            fill_linear_gradient(canvas, v.rect, v.radius, v.angle, v.stops);
          } else if constexpr (std::is_same_v<T, RadialGradient>) {
            fill_radial_gradient(canvas, v.rect, v.radius, v.stops, v.center, v.extent);
          } else if constexpr (std::is_same_v<T, BgImage>) {
            fill_bg_image(canvas, v);
          } else if constexpr (std::is_same_v<T, ConicGradient>) {
            fill_conic_gradient(canvas, v.rect, v.radius, v.from_deg, v.stops, v.center);
          } else if constexpr (std::is_same_v<T, Polygon>) {
            fill_polygon(canvas, v.points, v.color);
          } else if constexpr (std::is_same_v<T, Border>) {
            draw_border(canvas, v);
          } else if constexpr (std::is_same_v<T, Text>) {
            draw_text(canvas, v, faces, settings);
          } else if constexpr (std::is_same_v<T, Image>) {
            draw_image(canvas, v);
          } else if constexpr (std::is_same_v<T, Transformed>) {
            draw_transformed(canvas, v, faces, settings);
          } else if constexpr (std::is_same_v<T, Transformed3D>) {
            draw_transformed_3d(canvas, v, faces, settings);
          } else if constexpr (std::is_same_v<T, Filtered>) {
            draw_filtered(canvas, v, faces, settings);
          } else if constexpr (std::is_same_v<T, BackdropFilter>) {
            draw_backdrop_filter(canvas, v);
          } else if constexpr (std::is_same_v<T, Blended>) {
            draw_blended(canvas, v, faces, settings);
          } else if constexpr (std::is_same_v<T, Clipped>) {
            draw_clipped(canvas, v, faces, settings);
          } else if constexpr (std::is_same_v<T, Masked>) {
            draw_masked(canvas, v, faces, settings);
          }
        },
        item.variant());
  }
}

void draw_border(Canvas& canvas, const Border& b) {
  const uint32_t color = pack_color(b.color);
  const Rect& r = b.rect;
  // The corner squares belong to two rectangles and are blended twice.
  canvas.fill_rect(r.x, r.y, r.width, b.width, color);
  canvas.fill_rect(r.x, r.y + r.height - b.width, r.width, b.width, color);
  canvas.fill_rect(r.x, r.y, b.width, r.height, color);
  canvas.fill_rect(r.x + r.width - b.width, r.y, b.width, r.height, color);
}

}  // namespace raster

void Canvas::draw_items(std::span<const DisplayItem> items, std::span<const FontFace> faces) {
  raster::draw_items_with(*this, items, faces, raster::current_text_settings());
}

Canvas rasterize(std::span<const DisplayItem> items, uint32_t width, uint32_t height, std::span<const FontFace> faces) {
  Canvas canvas = Canvas::new_white(width, height);
  canvas.draw_items(items, faces);
  return canvas;
}

namespace {

// Rows are announced in steps of at least this many, so a reader is woken
// a few dozen times a page, not once an item.
constexpr uint32_t kRowsDrawnStep = 32;

// Whether an item may paint rows outside its paint bounds: a glyph's ink
// may reach past its text box, and a transform, filter or blend draws its
// children where their own bounds say. A clip or a mask draws into a layer
// of its own box, and every other item stays within its box.
bool may_paint_past_bounds(const DisplayItem& root) {
  std::vector<const DisplayItem*> pending{&root};
  while (!pending.empty()) {
    const DisplayItem& item = *pending.back();
    pending.pop_back();
    const DisplayList* children = nullptr;
    if (std::holds_alternative<Text>(item.variant())) return true;
    if (const auto* t = std::get_if<Transformed>(&item.variant())) children = &t->list;
    if (const auto* t = std::get_if<Transformed3D>(&item.variant())) children = &t->list;
    if (const auto* f = std::get_if<Filtered>(&item.variant())) children = &f->list;
    if (const auto* b = std::get_if<Blended>(&item.variant())) children = &b->list;
    if (children != nullptr)
      for (const DisplayItem& child : *children) pending.push_back(&child);
  }
  return false;
}

// Rows above its paint bounds an item is taken to reach: kRowsDrawnMargin
// where it may paint past them, else one, for the antialiased edge of a
// box that starts on a row boundary.
float rows_reached_above(const DisplayItem& item) {
  return may_paint_past_bounds(item) ? static_cast<float>(kRowsDrawnMargin) : 1.0f;
}

// For each item position i, the highest row any item from i on may paint,
// as a float (+inf past the last item; a NaN bound counts as row 0).
std::vector<float> later_items_top(std::span<const DisplayItem> items) {
  std::vector<float> top(items.size() + 1, std::numeric_limits<float>::infinity());
  for (size_t i = items.size(); i-- > 0;) {
    const float y = item_paint_bounds(items[i]).min_y;
    top[i] = std::min(top[i + 1], std::isnan(y) ? 0.0f : y - rows_reached_above(items[i]));
  }
  return top;
}

// The rows wholly above `top`.
uint32_t rows_above(float top, uint32_t height) {
  const float rows = std::floor(top);
  if (!(rows > 0)) return 0;
  return rows >= static_cast<float>(height) ? height : static_cast<uint32_t>(rows);
}

}  // namespace

Canvas rasterize_telling_rows(std::span<const DisplayItem> items, uint32_t width, uint32_t height,
                              std::span<const FontFace> faces, const RowsDrawn& rows_drawn) {
  Canvas canvas = Canvas::new_white(width, height);
  uint32_t told = 0;
  if (!canvas.empty()) {
    const raster::TextSettings settings = raster::current_text_settings();
    const std::vector<float> top = later_items_top(items);
    for (size_t i = 0; i < items.size(); ++i) {
      raster::draw_items_with(canvas, items.subspan(i, 1), faces, settings);
      const uint32_t rows = rows_above(top[i + 1], canvas.height);
      if (rows > told && (rows >= told + kRowsDrawnStep || rows == canvas.height)) {
        told = rows;
        rows_drawn(canvas, rows);
      }
    }
  }
  if (canvas.empty() || told < canvas.height) rows_drawn(canvas, canvas.height);
  return canvas;
}

Canvas rasterize_transparent(std::span<const DisplayItem> items, uint32_t width, uint32_t height,
                             std::span<const FontFace> faces) {
  Canvas canvas = Canvas::new_transparent(width, height);
  canvas.draw_items(items, faces);
  return canvas;
}

Canvas rasterize_subset(std::span<const DisplayItem> items, float dx, float dy, uint32_t width, uint32_t height,
                        std::span<const FontFace> faces) {
  Canvas canvas = Canvas::new_transparent(width, height);
  if (canvas.empty()) return canvas;
  DisplayList moved;
  moved.reserve(items.size());
  for (const DisplayItem& item : items) moved.push_back(translate_item(item, dx, dy));
  canvas.draw_items(moved, faces);
  return canvas;
}

Canvas rasterize_band(std::span<const DisplayItem> items, uint32_t width, float y0, uint32_t height,
                      std::span<const FontFace> faces) {
  Canvas canvas = Canvas::new_white(width, height);
  if (canvas.empty()) return canvas;
  const float bottom = y0 + static_cast<float>(height);
  DisplayList kept;
  for (const DisplayItem& item : items) {
    const RectBounds b = item_paint_bounds(item);
    if (b.max_y > y0 && bottom > b.min_y) kept.push_back(translate_item(item, 0, -y0));
  }
  canvas.draw_items(kept, faces);
  return canvas;
}

bool overflow_clips(std::string word) { return word == "clip" || word == "auto" || word == "hidden" || word == "scroll"; }

}  // namespace paint
