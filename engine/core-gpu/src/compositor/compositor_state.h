#pragma once
// The inside of a GpuCompositor: its device, its pipelines (made once), and
// the buffers, textures and bind groups of the last frame and the last blur,
// reused while the next one fits.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "device/device.h"
#include "gpu/gpu_compositor.h"
#include "raster/raster_pipelines.h"

namespace gpu {

// The page of one compositing: the "page" buffer and its "page-params".
struct PageBuffer {
  std::shared_ptr<Buffer> page;
  std::shared_ptr<Buffer> page_params;
  uint32_t width = 0;
  uint32_t height = 0;
};

// The reused objects of compositing. Bind groups stay valid while the
// buffers and the bound sizes they were made for do.
struct CompositeFrame {
  std::shared_ptr<Buffer> page;         // "page"
  std::shared_ptr<Buffer> layers;       // "layers"
  std::shared_ptr<Buffer> page_params;  // "page-params"
  std::shared_ptr<Buffer> layer_params; // "layer-params", one record every 256 bytes
  uint64_t bound_page_bytes = 0;
  uint64_t bound_layer_bytes = 0;
  std::vector<std::shared_ptr<BindGroup>> layer_groups;  // "composite-bind" by pass
  std::shared_ptr<BindGroup> present_group;               // "present-bind"
  // The compositor's own target for composite(), and its readback buffer.
  std::shared_ptr<Texture> target;
  std::shared_ptr<TextureView> target_view;
  std::shared_ptr<Buffer> readback;
};

// The reused objects of blurring.
struct BlurFrame {
  std::shared_ptr<Buffer> a;         // "blur-a"
  std::shared_ptr<Buffer> b;         // "blur-b"
  std::shared_ptr<Buffer> params;    // "blur-params", six records 256 bytes apart
  std::shared_ptr<Buffer> readback;  // "blur-readback"
  uint64_t bound_bytes = 0;
  const BindGroupLayout* bound_layout = nullptr;
  std::vector<std::shared_ptr<BindGroup>> groups;  // "blur-bind" by pass
};

struct CompositorState;
// The inside of a compositor, for the raster driver.
CompositorState& compositor_state(GpuCompositor& compositor);

struct CompositorState {
  std::shared_ptr<Device> device;
  std::string adapter_name;
  std::string backend_name;
  std::shared_ptr<ComputePipeline> composite_pipeline;
  std::shared_ptr<BindGroupLayout> composite_layout;
  std::shared_ptr<RenderPipeline> present_rgba;
  std::shared_ptr<RenderPipeline> present_bgra;
  std::shared_ptr<BindGroupLayout> present_layout;
  // The raster family, by RasterKind.
  std::array<RasterPipelineSet, kRasterKinds> raster;
  // The raster driver's readback of a target and the staging of its write-back.
  std::shared_ptr<Buffer> backdrop_readback;
  std::shared_ptr<Buffer> backdrop_staging;
  CompositeFrame frame;
  BlurFrame blur;
};

inline const RasterPipelineSet& raster_set(CompositorState& state, RasterKind kind) {
  return state.raster[static_cast<size_t>(kind)];
}

// Records one compute pass per drawable layer into the encoder, blending the
// layers over a white page. None (and nothing usable recorded) for an empty
// page, no drawable layer, a malformed raster, or work beyond the limits.
std::optional<PageBuffer> composite_layers(CompositorState& state, Encoder& encoder, const LayerStack& stack);

// A buffer of at least `size` bytes: `kept` when it is big enough, else a new one.
std::shared_ptr<Buffer> reuse_or_create_buffer(Device& device, std::shared_ptr<Buffer>& kept, const char* label,
                                               uint64_t size, uint32_t usage);

// The readback of a texture copy: the bytes per row of a copy of `width`
// 4-byte texels, padded to a multiple of 256.
uint64_t padded_row_bytes(uint32_t width);
// The canvas of the first `width × 4` bytes of each padded row.
paint::Canvas unpad_rows(std::span<const uint8_t> mapped, uint64_t padded_row, uint32_t width, uint32_t height);

}  // namespace gpu
