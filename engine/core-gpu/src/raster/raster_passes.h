#pragma once
// The raster passes: each draws items of its own kinds, in list order, into
// a target view in one render pass and one submission (the image pass: one
// of each per image), blending over what the target holds.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "device/device.h"
#include "paint/display_item.h"
#include "raster/raster_instances.h"
#include "raster/raster_pipelines.h"

namespace gpu {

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

// Whether the image pass can draw this image on the device: its texture
// within the device's texture side and its pixels the size they claim.
bool image_fits_device(const paint::Image& image);
// Draws every drawable Image item that fits the device.
bool draw_images(const RasterPipelineSet& set, const RasterTarget& target, std::span<const paint::DisplayItem> items,
                 bool clear);

}  // namespace gpu
