#pragma once
// The raster passes: each draws items of its own kinds, in list order, into
// a target view in one render pass and one submission, blending over what
// the target holds.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "device/device.h"
#include "paint/canvas.h"
#include "paint/display_item.h"
#include "paint/text_raster.h"
#include "raster/raster_instances.h"
#include "raster/raster_pipelines.h"

namespace gpu {

// The bytes of a record or a uniform, as a buffer's contents.
inline std::span<const uint8_t> bytes_of(const void* p, size_t n) { return {static_cast<const uint8_t*>(p), n}; }

struct RasterTarget {
  Device* device;
  std::shared_ptr<TextureView> view;
  TextureFormat format;
  uint32_t width, height;
};

// The pipeline sets a pass batch draws with, by RasterKind; a missing set's
// items are not taken.
using PassSets = std::array<const RasterPipelineSet*, kRasterKinds>;

// The things drawn over a target gathered into one render pass and one
// submission, in painting order: consecutive box, outer-shadow and gradient
// items as runs of one kind; each image and glyph atlas with a source
// texture, uploaded before the pass begins; each layer read where it was
// drawn. Within the pass draws blend in the order they were added, so every
// pixel is blended as the items come, as one pass per drawn thing would.
// (A software rasteriser pays for every pass and every submission: joining
// them is most of a page's frame time.)
class PassBatch {
 public:
  PassBatch(const PassSets& sets, RasterTarget target) : sets_(sets), target_(std::move(target)) {}
  // Takes a box, outer-shadow or gradient item when the batch draws its kind.
  bool add(const paint::DisplayItem& item);
  // Takes an Image item that fits the device; its pixels are read when the
  // batch is drawn, so the item must live until then.
  bool add_image(const paint::DisplayItem& item);
  // Packs the glyphs that fit the device into atlases (copied now), drawn
  // in glyph order. False when none was taken.
  bool add_glyphs(std::span<const paint::GlyphPlacement> glyphs);
  // A layer (a premultiplied rgba8unorm target with TEXTURE_BINDING) drawn
  // by the kind's layer pipeline with its instance record.
  bool add_layer(RasterKind kind, const std::shared_ptr<TextureView>& layer, std::span<const uint8_t> record);
  bool empty() const { return steps_.empty(); }
  // The next pass clears the target to `colour` first, whatever its caller
  // asks, and a flush with nothing added still records it.
  void clear_first(const std::array<float, 4>& colour) {
    clear_pending_ = true;
    clear_colour_ = colour;
  }
  // Draws what was added (the target cleared first when `clear`: to opaque
  // white unless `clear_first` named another colour) in one submission and
  // starts over. With nothing added, no clear pending and neither `clear`
  // nor `pass_when_empty` nothing is recorded. True when an instance was drawn.
  bool flush(bool clear, bool pass_when_empty);

 private:
  // One draw call: a run of records of one kind over at most one source.
  struct Step {
    RasterKind kind;
    std::vector<uint8_t> records;
    uint32_t count = 0;
    std::vector<GradientStopRecord> stops;
    // A source to upload: borrowed rows, or owned ones in `texels` when that
    // is not empty; tightly packed.
    std::span<const uint8_t> rows;
    std::vector<uint8_t> texels;
    uint32_t width = 0, height = 0, row_bytes = 0;
    TextureFormat format = TextureFormat::Rgba8Unorm;
    // Or a texture already on the device.
    std::shared_ptr<TextureView> layer;
    bool has_source() const { return layer || width > 0; }
  };
  Step& run_of(RasterKind kind);
  bool draws(RasterKind kind) const { return sets_[static_cast<size_t>(kind)] != nullptr; }
  std::shared_ptr<TextureView> upload(Encoder& encoder, const Step& step);
  PassSets sets_;
  RasterTarget target_;
  std::vector<Step> steps_;
  std::vector<uint8_t> staged_;  // padded rows, reused between uploads
  bool clear_pending_ = false;
  std::array<float, 4> clear_colour_{1, 1, 1, 1};
};

// The pass sets of one kind alone.
inline PassSets pass_sets_of(RasterKind kind, const RasterPipelineSet& set) {
  PassSets sets{};
  sets[static_cast<size_t>(kind)] = &set;
  return sets;
}

bool draw_boxes(const RasterPipelineSet& set, const RasterTarget& target, std::span<const paint::DisplayItem> items,
                bool clear);
bool draw_box_shadows(const RasterPipelineSet& set, const RasterTarget& target,
                      std::span<const paint::DisplayItem> items, bool clear);
bool draw_gradients(const RasterPipelineSet& set, const RasterTarget& target, std::span<const paint::DisplayItem> items,
                    bool clear);

// The texture passes give each drawn thing (an image, a layer, a glyph
// atlas) its own source texture, all drawn in one render pass and one
// submission, the target cleared to opaque white first when `clear` and
// something is drawn. Each is true when it drew something.

// Whether the image pass can draw this image on the device: its texture
// within the device's texture side and its pixels the size they claim.
bool image_fits_device(const paint::Image& image);
// Draws every drawable Image item that fits the device.
bool draw_images(const RasterPipelineSet& set, const RasterTarget& target, std::span<const paint::DisplayItem> items,
                 bool clear);

// The same for a glyph's coverage bitmap.
bool glyph_fits_device(const paint::GlyphPlacement& glyph);
// Draws every non-empty glyph that fits the device in its colour, the
// coverage byte scaling the colour's alpha as the CPU's store does. The
// bitmaps are packed in order into atlas textures, each drawn by one pass
// whose instances blend in glyph order.
bool draw_glyphs(const RasterPipelineSet& set, const RasterTarget& target,
                 std::span<const paint::GlyphPlacement> glyphs, bool clear);

// The layer passes draw a layer over the target, read where it was drawn:
// an rgba8unorm target with TEXTURE_BINDING holding premultiplied colour
// (the driver's layer targets), taken back to straight alpha with the
// CPU's rounding. They never clear.

// The layer of the clip rect's whole pixels on the target (its top-left
// pixel at the rect's floored corner, cut at 0) inside the uniformly
// rounded rect, as the CPU's clip draws it.
bool draw_clip_layer(const RasterPipelineSet& set, const RasterTarget& target,
                     const std::shared_ptr<TextureView>& layer, const paint::Rect& rect, const paint::Radii& radius);
// The layer, its top-left pixel at page (x, y), transformed by m = [a, b,
// c, d, e, f]: each pixel centre's pre-image point-sampled. False, with
// nothing made, when |ad − bc| < 1e-6.
bool draw_xform_layer(const RasterPipelineSet& set, const RasterTarget& target,
                      const std::shared_ptr<TextureView>& layer, float x, float y, const std::array<float, 6>& m);
// The layer, its top-left pixel at the whole page pixel (x, y), through
// one colour filter; op codes 0 to 7: grayscale, brightness, contrast,
// invert, saturate, sepia, hue-rotate, opacity.
bool draw_filter_layer(const RasterPipelineSet& set, const RasterTarget& target,
                       const std::shared_ptr<TextureView>& layer, float x, float y, uint32_t op_code, float value);
// The layer, its top-left pixel at page (x, y), projected by the
// homography h (row-major) whose inverse is given: four samples per pixel,
// alpha-weighted.
bool draw_x3d_layer(const RasterPipelineSet& set, const RasterTarget& target, const std::shared_ptr<TextureView>& layer,
                    float x, float y, const std::array<float, 9>& h, const std::array<float, 9>& inverse);

}  // namespace gpu
