#pragma once
// The routes of text and of the wrapper items: glyphs through the glyph
// pass, the children of clips, transforms, single colour filters and
// homographies drawn into a layer and through its layer pass,
// and single blurs and drop shadows on a group-size canvas blurred on the GPU.
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "gpu/display_list_raster.h"
#include "raster/raster_passes.h"

namespace gpu {

struct CompositorState;

// The route of a Text or wrapper item; none for other items.
std::optional<RasterRoute> wrapper_route(const paint::DisplayItem& item);

// Appends the glyphs of a Text item (its route is Text) for the glyph pass;
// false, with nothing appended, when a glyph is beyond the device.
bool append_text_glyphs(const paint::Text& text, std::span<const paint::FontFace> faces,
                        std::vector<paint::GlyphPlacement>& glyphs);

// Draws a wrapper item by its route over the target: a layer route draws
// the children into their layer now and adds the layer to the batch; a blur
// or drop shadow draws the batch first, then itself. False when the item
// turned out to be the CPU's after all (a glyph or a blur canvas beyond the
// device, a failed layer): the caller then rasterises it.
bool draw_wrapper(GpuCompositor& compositor, PassBatch& batch, const RasterTarget& target,
                  const paint::DisplayItem& item, RasterRoute route, std::span<const paint::FontFace> faces);

// The items drawn into a new transparent width × height layer target that
// the layer passes read (premultiplied, as blending leaves it); none beyond
// kMaxRasterSide or on failure.
std::shared_ptr<TextureView> render_layer_target(GpuCompositor& compositor, std::span<const paint::DisplayItem> items,
                                                 std::span<const paint::FontFace> faces, uint32_t width,
                                                 uint32_t height, RasterStats* stats = nullptr);

// The items drawn over a new opaque white width × height page target, as
// `rasterize_display_list` draws them, left on the device: an rgba8unorm
// target the layer passes may read (every pixel opaque, so premultiplied and
// straight colour agree); none beyond kMaxRasterSide or on failure.
std::shared_ptr<TextureView> render_page_target(GpuCompositor& compositor, std::span<const paint::DisplayItem> items,
                                                std::span<const paint::FontFace> faces, uint32_t width, uint32_t height,
                                                RasterStats* stats = nullptr);

// Composites a straight-alpha CPU canvas whose top-left pixel lies at page
// (x, y) as an image item: only the part that has alpha is uploaded.
void composite_canvas(CompositorState& state, const RasterTarget& target, const paint::Canvas& canvas, float x,
                      float y);

}  // namespace gpu
