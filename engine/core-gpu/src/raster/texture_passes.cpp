// The texture passes: images, glyph atlases and layers, each kind alone
// through a pass batch, which uploads each source before its one render
// pass and submission.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "raster/raster_passes.h"

namespace gpu {

namespace {

// Shared end of the layer passes below: one record, one layer, one flush. The flush never clears,
// so the layer goes over what the target already holds.
template <class Record>
bool draw_layer(RasterKind kind, const RasterPipelineSet& set, const RasterTarget& target,
                const std::shared_ptr<TextureView>& layer, const Record& record) {
  if (!set.pipeline_for(target.format)) return false;
  PassBatch batch(pass_sets_of(kind, set), target);
  // The record travels as raw bytes of its own size, so its type must be the one the kind's shader
  // reads. A layer the batch declines ends here without a flush.
  return batch.add_layer(kind, layer, bytes_of(&record, sizeof record)) && batch.flush(false, false);
}

}  // namespace

bool image_fits_device(const paint::Image& image) {
  const uint32_t side = kDeviceLimits.max_texture_side;
  // The buffer must match exactly, neither short nor long: 3 × 2 pixels need 24 bytes. The product
  // is taken in size_t because 32768 × 32768 × 4 would wrap to 0 in 32 bits.
  return image.width <= side && image.height <= side && image.rgba.size() == size_t{image.width} * image.height * 4;
}

bool glyph_fits_device(const paint::GlyphPlacement& glyph) {
  const uint32_t side = kDeviceLimits.max_texture_side;
  // Coverage is one byte per pixel, so a 3 × 2 glyph needs 6 bytes. In append_text_glyphs a single
  // glyph failing this turns down its whole run.
  return glyph.width <= side && glyph.height <= side && glyph.coverage.size() == size_t{glyph.width} * glyph.height;
}

bool draw_images(const RasterPipelineSet& set, const RasterTarget& target, std::span<const paint::DisplayItem> items,
                 bool clear) {
  if (!set.pipeline_for(target.format)) return false;
  PassBatch batch(pass_sets_of(RasterKind::Image, set), target);
  for (const paint::DisplayItem& item : items) batch.add_image(item);
  // The clear comes with the first drawn image: with none the target is left alone.
  return !batch.empty() && batch.flush(clear, false);
}

bool draw_glyphs(const RasterPipelineSet& set, const RasterTarget& target,
                 std::span<const paint::GlyphPlacement> glyphs, bool clear) {
  if (!set.pipeline_for(target.format)) return false;
  PassBatch batch(pass_sets_of(RasterKind::Glyph, set), target);
  // When the glyphs are not accepted the flush is skipped, and the clear with it.
  return batch.add_glyphs(glyphs) && batch.flush(clear, false);
}

bool draw_clip_layer(const RasterPipelineSet& set, const RasterTarget& target,
                     const std::shared_ptr<TextureView>& layer, const paint::Rect& rect, const paint::Radii& radius) {
  // The record is built from the target's size, not the layer's, unlike in the three layer passes
  // below.
  return draw_layer(RasterKind::Clip, set, target, layer, clip_instance(rect, radius, target.width, target.height));
}

bool draw_xform_layer(const RasterPipelineSet& set, const RasterTarget& target,
                      const std::shared_ptr<TextureView>& layer, float x, float y, const std::array<float, 6>& m) {
  // Checked before the texture is read for its size.
  if (!layer) return false;
  const Texture& t = *layer->texture();
  const std::optional<XformInstance> record = xform_instance(m, t.width(), t.height(), x, y);
  // A near-singular matrix has no record. That gives false here, while draw_wrapper counts the
  // same case as drawn.
  if (!record) return false;
  return draw_layer(RasterKind::Xform, set, target, layer, *record);
}

bool draw_filter_layer(const RasterPipelineSet& set, const RasterTarget& target,
                       const std::shared_ptr<TextureView>& layer, float x, float y, uint32_t op_code, float value) {
  if (!layer) return false;
  const Texture& t = *layer->texture();
  // Codes are those of filter_op_code, 0 to 7: 2 is contrast, with value as its amount. Position
  // precedes size here, the reverse of xform_instance and x3d_instance.
  return draw_layer(RasterKind::Filter, set, target, layer, filter_instance(op_code, value, x, y, t.width(), t.height()));
}

bool draw_x3d_layer(const RasterPipelineSet& set, const RasterTarget& target, const std::shared_ptr<TextureView>& layer,
                    float x, float y, const std::array<float, 9>& h, const std::array<float, 9>& inverse) {
  if (!layer) return false;
  const Texture& t = *layer->texture();
  // The inverse is taken as given and must belong to h; draw_wrapper gets its own from
  // homography_inverse, which yields none for a determinant under 1e-12 in size.
  return draw_layer(RasterKind::X3d, set, target, layer, x3d_instance(h, inverse, t.width(), t.height(), x, y));
}

}  // namespace gpu
