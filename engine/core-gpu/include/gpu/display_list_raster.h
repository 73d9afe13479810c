#pragma once
// Display lists drawn on the GPU: the counterpart of paint::rasterize, the
// same list over the same opaque white page giving the CPU's pixels (exactly
// in opaque interiors, within 2 per channel at antialiased edges). Each item
// goes to the raster pass that draws its kind (text through the glyph pass,
// the children of clips, transforms and single filters through a layer the
// size of the CPU's and its layer pass); what no pass draws is
// rasterised on the CPU: over the page of rasterize_display_list it is drawn
// onto a readback of the target and written back, into a layer it is drawn
// on a transparent canvas and composited as an image.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "paint/canvas.h"
#include "paint/display_item.h"
#include "paint/font_face.h"

namespace gpu {

class GpuCompositor;
class TextureView;

// How an item is drawn.
enum class RasterRoute : uint8_t {
  Box,          // SolidRect, RoundRect, RoundRing, Border
  Gradient,     // the three gradients
  Shadow,       // an outer BoxShadow of uniform radii
  Image,        // an Image the device can hold
  Text,         // Text without synthetic bold or oblique, gradient fill or decorations: the glyph pass
  Clip,         // a Clipped of uniform radii and no contour: a layer through the clip pass
  Transform,    // a Transformed: a layer of its children through the transform pass
  Transform3D,  // a Transformed3D: a layer through the homography pass
  Filter,       // a Filtered of one colour filter: a layer through the filter pass
  Blur,         // a Filtered of one blur: the group's canvas blurred on the GPU
  DropShadow,   // a Filtered of one drop shadow: the same with the shadow's blur
  Fallback,     // everything else: the CPU rasteriser
};
inline constexpr size_t kRasterRoutes = 12;

// Items per route and the queue submissions of the calls that counted them.
struct RasterStats {
  std::array<uint64_t, kRasterRoutes> items{};
  uint64_t submissions = 0;
  uint64_t gpu_items() const {
    uint64_t n = 0;
    for (size_t i = 0; i + 1 < kRasterRoutes; ++i) n += items[i];
    return n;
  }
  uint64_t cpu_items() const { return items[static_cast<size_t>(RasterRoute::Fallback)]; }
};

// The route the driver gives one item. An item that turns out beyond the
// device (a glyph, a layer or a blur canvas above kMaxRasterSide a side) is
// drawn, and counted, by the fallback.
RasterRoute raster_route(const paint::DisplayItem& item);

// Targets and layers beyond this many pixels a side are not drawn on the GPU.
inline constexpr uint32_t kMaxRasterSide = 2048;
// Gradients with more stops than this are drawn on the CPU.
inline constexpr size_t kMaxGpuGradientStops = 4096;

// The list drawn over opaque white into a new width × height target and read
// back. None when a side is 0 or above kMaxRasterSide, the compositor is not
// usable, or the GPU work or the readback failed: callers then rasterise
// on the CPU.
std::optional<paint::Canvas> rasterize_display_list(GpuCompositor& compositor,
                                                    std::span<const paint::DisplayItem> items,
                                                    std::span<const paint::FontFace> faces, uint32_t width,
                                                    uint32_t height, RasterStats* stats = nullptr);

// Draws the items, in painting order, over what the rgba8unorm target of
// width × height holds. Queue order is painting order: consecutive shape
// items share one render pass and submission, consecutive CPU items one
// canvas.
void render_display_list(GpuCompositor& compositor, std::span<const paint::DisplayItem> items,
                         std::span<const paint::FontFace> faces, const std::shared_ptr<TextureView>& target,
                         uint32_t width, uint32_t height, RasterStats* stats = nullptr);

// The items drawn into a transparent width × height layer, read back with
// straight alpha. None when a side is 0 or above kMaxRasterSide, or the
// readback failed.
std::optional<paint::Canvas> render_layer(GpuCompositor& compositor, std::span<const paint::DisplayItem> items,
                                          std::span<const paint::FontFace> faces, uint32_t width, uint32_t height,
                                          RasterStats* stats = nullptr);

}  // namespace gpu
