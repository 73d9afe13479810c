#include "shot/gpu_filters.h"

#include <memory>
#include <mutex>
#include <vector>

#include "base/env.h"
#include "base/thread_cell.h"
#include "shot/gpu_compositor.h"

namespace shot {

namespace {

// The thread's compositor. Compositors are never destroyed: a GPU device torn
// down at thread exit can hang in the driver, so each one made is kept in a
// process-wide list until the process ends.
struct GpuContextSlot {
  GpuCompositor* compositor = nullptr;
};
thread_local base::ThreadCell<GpuContextSlot> thread_gpu_context;

GpuCompositor* keep_gpu_compositor(std::unique_ptr<GpuCompositor> made) {
  static std::mutex* lock = new std::mutex();
  static auto* kept = new std::vector<std::unique_ptr<GpuCompositor>>();
  std::lock_guard<std::mutex> held(*lock);
  kept->push_back(std::move(made));
  return kept->back().get();
}

GpuCompositor* thread_compositor() { return thread_gpu_context.borrow()->compositor; }

// OMBRIX_NO_GPU set to anything but "0".
bool gpu_switched_off() {
  const std::optional<std::string> no_gpu = base::env_value_now("OMBRIX_NO_GPU");
  return no_gpu && *no_gpu != "0";
}

}  // namespace

bool ensure_gpu() {
  if (thread_compositor()) return true;
  std::unique_ptr<GpuCompositor> made = create_gpu_compositor();
  if (!made || !made->create_blur_pipeline()) return false;
  thread_gpu_context.borrow_mut()->compositor = keep_gpu_compositor(std::move(made));
  return true;
}

bool gpu_blur_hook(paint::Canvas& canvas, float radius) {
  if (uint64_t{canvas.width} * canvas.height < kGpuBlurMinPixels) return false;
  if (!ensure_gpu()) return false;
  // A failed GPU blur leaves the canvas as it was; the CPU blur then runs.
  return thread_compositor()->blur(canvas, radius);
}

bool enable_gpu_filters() {
  if (gpu_switched_off() || !ensure_gpu()) return false;
  paint::set_gpu_blur_hook(gpu_blur_hook);
  return true;
}

bool install_gpu_blur_hook() {
  if (gpu_switched_off()) return false;
  paint::set_gpu_blur_hook(gpu_blur_hook);
  return true;
}

std::optional<std::string> gpu_adapter_info() {
  GpuCompositor* compositor = thread_compositor();
  if (!compositor) return std::nullopt;
  return compositor->adapter_name() + " (" + compositor->backend_name() + ")";
}

}  // namespace shot
