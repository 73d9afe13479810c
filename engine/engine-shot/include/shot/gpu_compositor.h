#pragma once
// The narrow face of the GPU compositor that the engine front end uses: a
// blur of a canvas in place and the adapter's descriptive texts. The factory
// makes the Vulkan compositor unless a caller (a test's double) installs
// another maker.
#include <memory>
#include <string>

#include "paint/canvas.h"

namespace shot {

class GpuCompositor {
 public:
  virtual ~GpuCompositor() = default;
  // Readies the blur pipeline; false when it cannot be made.
  virtual bool create_blur_pipeline() = 0;
  // Blurs the canvas in place. False when the GPU blur failed, and then the
  // canvas is left untouched.
  virtual bool blur(paint::Canvas& canvas, float radius) = 0;
  virtual std::string adapter_name() const = 0;
  virtual std::string backend_name() const = 0;
};

using GpuCompositorMaker = std::unique_ptr<GpuCompositor> (*)();

// The default maker: the Vulkan compositor, or none without a device.
std::unique_ptr<GpuCompositor> make_vulkan_compositor();
// A new compositor from the installed maker, or none.
std::unique_ptr<GpuCompositor> create_gpu_compositor();
// Installs the process's maker (nullptr: none; make_vulkan_compositor is the default).
void set_gpu_compositor_maker(GpuCompositorMaker maker);

}  // namespace shot
