#pragma once
// The GPU compositor: page layers composited and blurs run on the GPU with
// exactly the CPU's bytes, and rendered textures read back as canvases.
// One thread uses a compositor at a time; everything it makes per frame is
// kept and reused by the next frame of the same size.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "gpu/texture_format.h"
#include "paint/canvas.h"

namespace paint {
struct Layer;
}

namespace gpu {

class Device;
class Texture;
class TextureView;
class ComputePipeline;
class BindGroupLayout;

// The blur's compute pipeline ("blur-pipeline") and its layout ("blur-binds").
struct BlurPipeline {
  std::shared_ptr<ComputePipeline> pipeline;
  std::shared_ptr<BindGroupLayout> bind_layout;
};

// The layers of a page, back to front, over a white page of this size.
struct LayerStack {
  std::span<const paint::Layer> layers;
  uint32_t page_width = 0;
  uint32_t page_height = 0;
};

// Blurs of a larger radius are declined: the CPU's sliding window runs them
// faster than a GPU pass that reads 2r + 1 pixels for each one.
inline constexpr int32_t kMaxGpuBlurRadius = 64;

// The page pixel of a layer raster's top-left corner: its position plus its
// sub-pixel offset rounded half away from zero (NaN counts as 0), saturating.
struct PagePosition {
  int64_t x = 0, y = 0;
};
PagePosition layer_page_position(const paint::Layer& layer);

struct CompositorState;

class GpuCompositor {
 public:
  // A compositor on the high-performance adapter, or none (silently) when no
  // adapter or device can be had.
  static std::unique_ptr<GpuCompositor> create();
  // A compositor over a device made elsewhere: makes every pipeline of the
  // catalogue except the blur's, the raster family's included. None when a pipeline cannot be made.
  static std::unique_ptr<GpuCompositor> build_pipelines(std::shared_ptr<Device> device, std::string adapter_name,
                                                        std::string backend_name);
  ~GpuCompositor();
  GpuCompositor(const GpuCompositor&) = delete;
  GpuCompositor& operator=(const GpuCompositor&) = delete;

  const std::string& adapter_name() const;
  // "Vulkan".
  const std::string& backend_name() const;
  // False once the device is lost; such a compositor draws nothing again.
  bool usable() const;
  Device& device() const;

  // Blurs the canvas in place: three horizontal and vertical box passes of
  // radius max(roundf(radius), 1). False, with the canvas untouched, when the
  // radius is above kMaxGpuBlurRadius, the canvas is beyond the device limits,
  // or a submission or the readback failed.
  bool blur(const BlurPipeline& pipeline, paint::Canvas& canvas, float radius);
  // The same with a blur pipeline made for this call.
  bool blur_with_new_pipeline(paint::Canvas& canvas, float radius);

  // Composites the stack and draws the page into the target in one
  // submission, without waiting. False (nothing submitted) for an empty page,
  // no drawable layer, a format other than the two unorm ones or not the
  // target's, or work beyond the device limits.
  bool draw_layers(const LayerStack& stack, const std::shared_ptr<TextureView>& target, TextureFormat format);
  // Composites the stack, draws it into the compositor's own target and reads
  // it back: one submission and one wait. None when draw_layers would give
  // false, the page is wider or taller than a texture may be, or the
  // readback failed.
  std::optional<paint::Canvas> composite(const LayerStack& stack);

 private:
  GpuCompositor();
  std::unique_ptr<CompositorState> state_;
  friend std::optional<BlurPipeline> create_blur_pipeline(GpuCompositor& compositor);
  friend CompositorState& compositor_state(GpuCompositor& compositor);
};

// The blur pipeline on the compositor's device, or none.
std::optional<BlurPipeline> create_blur_pipeline(GpuCompositor& compositor);

// Copies the first width × height texels of a 4-byte-per-texel texture with
// COPY_SRC into a canvas, waiting for all submitted work; none when the copy
// or the mapping failed.
std::optional<paint::Canvas> read_back_texture(Device& device, const std::shared_ptr<Texture>& texture,
                                               uint32_t width, uint32_t height);

}  // namespace gpu
