#pragma once
// Large blurs on the GPU. The engine thread calls enable_gpu_filters once at
// start; from then on, blurs of at least kGpuBlurMinPixels pixels rasterised
// on that thread run on its GPU compositor, made once per thread and kept
// until the process ends.
#include <cstdint>
#include <optional>
#include <string>

#include "paint/canvas.h"

namespace shot {

// Smaller blurs stay on the CPU: upload, two passes and a readback cost more.
inline constexpr uint64_t kGpuBlurMinPixels = 500000;

// True when the thread has a compositor and blur pipeline, making them when
// it has none (a failed attempt leaves none, and the next call tries again).
bool ensure_gpu();
// The thread's blur hook: false (blur on the CPU) for small canvases, when no
// compositor can be made, or when the GPU blur fails.
bool gpu_blur_hook(paint::Canvas& canvas, float radius);
// Unless OMBRIX_NO_GPU is set to anything but "0", installs gpu_blur_hook as
// the thread's blur hook when a compositor can be made; true when it did.
bool enable_gpu_filters();
// The same switch, but the hook is installed without making a compositor:
// the first large blur makes it, so a thread that never blurs a large canvas
// never opens a device. True when the hook was installed.
bool install_gpu_blur_hook();
// "ADAPTER (BACKEND)" of the thread's compositor, or nothing without one.
std::optional<std::string> gpu_adapter_info();

}  // namespace shot
