#pragma once
// The raster pipeline family: per kind a shader pair drawing one six-vertex
// quad per instance record, one uniform with the target size, and
// source-over blending into an rgba8unorm or bgra8unorm target.
#include <cstdint>
#include <memory>
#include <optional>

#include "device/device.h"

namespace gpu {

struct RasterPipelineSet {
  std::shared_ptr<RenderPipeline> rgba_pipeline;  // the driver's targets and layers
  std::shared_ptr<RenderPipeline> bgra_pipeline;  // window surfaces
  std::shared_ptr<BindGroupLayout> bind_layout;

  // The pipeline for a target format; none for any other format.
  const std::shared_ptr<RenderPipeline>* pipeline_for(TextureFormat format) const;
};

// The kinds whose pipelines the compositor keeps, in the order it builds them.
// The polygon kind has no pass: the driver leaves polygons to the CPU.
enum class RasterKind : uint8_t { Box, Gradient, Image, Glyph, Shadow, Clip, Xform, Filter, X3d, Polygon };
inline constexpr size_t kRasterKinds = 10;

std::optional<RasterPipelineSet> create_box_pipelines(Device& device);
std::optional<RasterPipelineSet> create_grad_pipelines(Device& device);
std::optional<RasterPipelineSet> create_img_pipelines(Device& device);
std::optional<RasterPipelineSet> create_text_pipelines(Device& device);
std::optional<RasterPipelineSet> create_shadow_pipelines(Device& device);
std::optional<RasterPipelineSet> create_clip_pipelines(Device& device);
std::optional<RasterPipelineSet> create_xform_pipelines(Device& device);
std::optional<RasterPipelineSet> create_filter_pipelines(Device& device);
std::optional<RasterPipelineSet> create_x3d_pipelines(Device& device);
std::optional<RasterPipelineSet> create_poly_pipelines(Device& device);

}  // namespace gpu
