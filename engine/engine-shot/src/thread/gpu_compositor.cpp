/*
 * Creates compositors through a process-wide, atomically replaceable maker, Vulkan at first; a
 * null maker makes creation return null.
 */
#include "shot/gpu_compositor.h"

#include <atomic>

namespace shot {

namespace {

std::atomic<GpuCompositorMaker> installed_gpu_maker{make_vulkan_compositor};

}  // namespace

std::unique_ptr<GpuCompositor> create_gpu_compositor() {
  GpuCompositorMaker maker = installed_gpu_maker.load();
  return maker ? maker() : nullptr;
}

void set_gpu_compositor_maker(GpuCompositorMaker maker) { installed_gpu_maker.store(maker); }

}  // namespace shot
