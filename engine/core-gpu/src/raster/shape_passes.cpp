// The box, box-shadow and gradient passes: each kind alone through a pass batch.
#include "raster/raster_passes.h"

namespace gpu {

namespace {

// False for a target format other than the set's two, before a batch exists, so the target keeps
// its pixels. With pass_when_empty the flush runs its pass even when no item was batched.
bool draw_one_kind(RasterKind kind, const RasterPipelineSet& set, const RasterTarget& target,
                   std::span<const paint::DisplayItem> items, bool clear, bool pass_when_empty) {
  if (!set.pipeline_for(target.format)) return false;
  PassBatch batch(pass_sets_of(kind, set), target);
  for (const paint::DisplayItem& item : items) batch.add(item);
  return batch.flush(clear, pass_when_empty);
}

}  // namespace

bool draw_boxes(const RasterPipelineSet& set, const RasterTarget& target, std::span<const paint::DisplayItem> items,
                bool clear) {
  // The one shape pass that runs without items: a clear asked for with an empty list still happens
  // here.
  return draw_one_kind(RasterKind::Box, set, target, items, clear, true);
}

bool draw_box_shadows(const RasterPipelineSet& set, const RasterTarget& target,
                      std::span<const paint::DisplayItem> items, bool clear) {
  // Shadows without items make no pass, so a requested clear is skipped too.
  return draw_one_kind(RasterKind::Shadow, set, target, items, clear, false);
}

bool draw_gradients(const RasterPipelineSet& set, const RasterTarget& target, std::span<const paint::DisplayItem> items,
                    bool clear) {
  return draw_one_kind(RasterKind::Gradient, set, target, items, clear, false);
}

}  // namespace gpu
