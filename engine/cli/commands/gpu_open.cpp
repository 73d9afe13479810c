/*
 * Creates the GPU compositor at most once per process and hands out that same pointer afterwards,
 * a null one included. OMBRIX_NO_GPU is looked up on each call, ahead of the creation: any value
 * but "0" gives null.
 */
#include "commands/gpu_open.h"
#if __has_include("gpu/gpu_compositor.h")
#include <optional>
#include <string>

#include "base/env.h"

namespace cli {

gpu::GpuCompositor* open_gpu_compositor() {
  const std::optional<std::string> no_gpu = base::env_value_now("OMBRIX_NO_GPU");
  if (no_gpu && *no_gpu != "0") return nullptr;
  static gpu::GpuCompositor* kept = gpu::GpuCompositor::create().release();
  return kept;
}

}  // namespace cli
#endif
