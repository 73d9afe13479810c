#pragma once
// The raster passes: each draws items of its own kinds, in list order, into
// a target view in one render pass and one submission (the texture passes:
// one of each per drawn thing), blending over what the target holds.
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

// The pipeline sets a shape batch draws with; a missing set's items are not taken.
struct ShapeSets {
  const RasterPipelineSet* box = nullptr;
  const RasterPipelineSet* shadow = nullptr;
  const RasterPipelineSet* gradient = nullptr;
};

// Consecutive box, outer-shadow and gradient items gathered into runs of one
// kind, drawn by one render pass in painting order: runs are drawn one after
// the other, and within a run instances in order, so every pixel is blended
// as the items come.
class ShapeBatch {
 public:
  ShapeBatch(ShapeSets sets, RasterTarget target) : sets_(sets), target_(std::move(target)) {}
  // Takes the item when the batch draws its kind.
  bool add(const paint::DisplayItem& item);
  bool empty() const { return runs_.empty(); }
  // Draws the runs (the target cleared to opaque white first when `clear`)
  // in one submission and starts over. With no run and neither `clear` nor
  // `pass_when_empty` nothing is recorded. True when an instance was drawn.
  bool flush(bool clear, bool pass_when_empty);

 private:
  struct Run {
    RasterKind kind;
    std::vector<uint8_t> records;
    uint32_t count = 0;
    std::vector<GradientStopRecord> stops;
  };
  Run& run_of(RasterKind kind);
  ShapeSets sets_;
  RasterTarget target_;
  std::vector<Run> runs_;
};

bool draw_boxes(const RasterPipelineSet& set, const RasterTarget& target, std::span<const paint::DisplayItem> items,
                bool clear);
bool draw_box_shadows(const RasterPipelineSet& set, const RasterTarget& target,
                      std::span<const paint::DisplayItem> items, bool clear);
bool draw_gradients(const RasterPipelineSet& set, const RasterTarget& target, std::span<const paint::DisplayItem> items,
                    bool clear);

// The texture passes give each drawn thing (an image, a layer, a glyph
// atlas) its own source texture, render pass and submission, the target
// cleared to opaque white before the first one when `clear`. Each is true
// when it drew something.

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
